// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import java.io.File;
import java.nio.file.Path;
import java.util.Collection;
import java.util.List;
import java.util.Locale;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The messages of a failed load: what was looked for and where, what was found, what the system said
 * and, where its report tells, the likely reason and what to do.
 */
final class Messages {
    private Messages() {}

    /** The oldest C library the Linux release build runs on. */
    private static final String C_LIBRARY_FLOOR = "glibc 2.17";
    private static final Pattern C_LIBRARY_VERSION = Pattern.compile("GLIBC_[0-9][0-9.]*");
    private static final String NL = System.lineSeparator();

    static String cannot(String libraryFile) {
        return "Cannot load " + libraryFile + " for " + TrovDownloadAPI.class.getName();
    }

    /** A folder tried and why it could not serve. */
    static final class Tried {
        final Path folder;
        final String why;
        final boolean noexec;
        final boolean readOnly;

        Tried(Path folder, String why, boolean noexec, boolean readOnly) {
            this.folder = folder;
            this.why = why;
            this.noexec = noexec;
            this.readOnly = readOnly;
        }
    }

    /** A failed load through java.library.path or System.loadLibrary. */
    static String libraryPath(String libraryFile, String engineFile, String searchPath, File folder,
                              boolean engineBeside, String failed, String failedFile, String reported) {
        String found;
        if (folder == null) {
            found = "found in none of its folders";
        } else {
            found = "found in " + folder + (engineBeside ? ", with" : ", without") + " the engine " + engineFile
                + " beside it";
        }
        StringBuilder text = new StringBuilder()
            .append("Cannot load ").append(failed).append(" for ").append(TrovDownloadAPI.class.getName())
            .append('.').append(NL)
            .append("Looked for ").append(libraryFile).append(" in java.library.path [").append(searchPath)
            .append("]: ").append(found).append('.').append(NL)
            .append("The system said: ").append(reported);
        String reason = likelyReason(libraryFile, engineFile, folder, engineBeside, failedFile, reported);
        if (reason != null) text.append(NL).append("Likely reason: ").append(reason);
        return text.toString();
    }

    /** A library taken from the class path that could be extracted but not loaded, for a reason other than its folder. */
    static String classPath(String loading, String took, String failedFile, String libraryFile, String engineFile,
                            boolean engineBeside, String reported) {
        String lower = reported.toLowerCase(Locale.ROOT);
        StringBuilder text = new StringBuilder()
            .append("Cannot load ").append(loading).append(" for ").append(TrovDownloadAPI.class.getName())
            .append('.').append(NL).append(took).append(NL).append("The system said: ").append(reported);
        String reason;
        if (!engineBeside && failedFile.equals(libraryFile) && engineMissing(engineFile, reported)
            && !lower.contains("already loaded in another classloader")) {
            reason = "the system finds the engine " + engineFile + " nowhere: put it in a folder of"
                + " java.library.path, name it with -D" + NativeLibrary.ENGINE_PROPERTY + "=FILE, or add it beside "
                + libraryFile + " in a natives jar.";
        } else {
            reason = likelyReason(libraryFile, engineFile, null, true, failedFile, reported);
        }
        if (reason != null) text.append(NL).append("Likely reason: ").append(reason);
        return text.toString();
    }

    private static boolean engineMissing(String engineFile, String reported) {
        String lower = reported.toLowerCase(Locale.ROOT);
        return reported.contains(engineFile) || lower.contains("can't find dependent libraries")
            || lower.contains("library not loaded");
    }

    /** What the platform's report points to, where it points to something a user can act on; else null. */
    private static String likelyReason(String libraryFile, String engineFile, File folder, boolean engineBeside,
                                       String failedFile, String reported) {
        String lower = reported.toLowerCase(Locale.ROOT);
        Matcher cVersion = C_LIBRARY_VERSION.matcher(reported);
        if (lower.contains("not found") && cVersion.find()) {
            return "this system's C library is older than the library needs (it asks for " + cVersion.group()
                + "); the release build runs on " + C_LIBRARY_FLOOR + " or later.";
        }
        if (lower.contains("wrong elf class") || lower.contains("possible cause: can't load")
            || lower.contains("word width mismatch") || lower.contains("incompatible architecture")
            || lower.contains("wrong architecture")
            || (lower.contains("can't load") && lower.contains("bit .dll"))) {
            String bits = System.getProperty("sun.arch.data.model");
            return failedFile + " is built for another architecture than this JVM ("
                + System.getProperty("os.arch") + (bits == null ? "" : ", " + bits + "-bit")
                + "): use a JVM of its architecture (the Windows DLL needs a 32-bit JVM) or a build for this one.";
        }
        if (lower.contains("already loaded in another classloader")) {
            return "a JVM loads a native library for one class loader only, and another one has loaded it:"
                + " load " + TrovDownloadAPI.class.getSimpleName() + " through one class loader that its users share.";
        }
        if (!engineBeside && engineMissing(engineFile, reported)) {
            return "the engine " + engineFile + " is neither beside " + libraryFile
                + " nor anywhere the system looks for libraries: put it "
                + (folder == null ? "beside " + libraryFile : "in " + folder) + ".";
        }
        if (folder == null && lower.contains("no " + NativeLibrary.LIBRARY + " in")) {
            return "put " + libraryFile + " and the engine " + engineFile
                + " in one folder and name it in -Djava.library.path.";
        }
        return null;
    }

    /** No folder could take the natives, or a file of this class loader's own, or load them from there. */
    static String nowhere(String start, List<Tried> tried) {
        StringBuilder text = new StringBuilder(start);
        boolean noexec = false;
        boolean readOnly = false;
        for (Tried t : tried) {
            text.append(NL).append("Tried ").append(t.folder).append(": ").append(t.why);
            noexec |= t.noexec;
            readOnly |= t.readOnly;
        }
        text.append(NL).append("Set -D").append(Cache.PROPERTY).append("=FOLDER to a folder of your own");
        if (noexec || readOnly) {
            text.append(" that is ").append(readOnly ? "writable" : "").append(noexec && readOnly ? " and " : "")
                .append(noexec ? "on a mount that allows programs (not noexec)" : "");
        } else {
            text.append(", writable by you alone");
        }
        return text.append('.').toString();
    }

    /** Another class loader has loaded the library, and no file of this one's own could be made. */
    static String noFileOfItsOwn(String libraryFile, Path loaded, List<Tried> tried) {
        return nowhere(cannot(libraryFile) + " for this class loader: another class loader of this JVM has loaded "
                           + loaded + ", and the JDK loads a file for one class loader only; no link or copy of it"
                           + " could be made for this one.", tried);
    }

    /** Natives of other platforms only on the class path. */
    static String wrongPlatform(String platform, Collection<String> others, String reported) {
        String bits = System.getProperty("sun.arch.data.model");
        StringBuilder text = new StringBuilder()
            .append(cannot(System.mapLibraryName(NativeLibrary.LIBRARY))).append(": the class path holds natives for ")
            .append(String.join(", ", others)).append(", none for this JVM's platform ")
            .append(platform).append(" (").append(System.getProperty("os.name")).append(", ")
            .append(System.getProperty("os.arch")).append(bits == null ? "" : ", " + bits + "-bit")
            .append(").").append(NL).append(putOnClassPath(platform));
        if (!Platform.published().contains(platform)) {
            text.append(", or use a JVM of a platform natives are published for: ")
                .append(String.join(", ", Platform.published()));
        }
        text.append(" (windows-x86 needs a 32-bit JVM).").append(NL)
            .append("System.loadLibrary(\"").append(NativeLibrary.LIBRARY).append("\") found none either: ")
            .append(reported);
        return text.toString();
    }

    /** Natives of this platform on the class path, none of this API's version. */
    static String wrongVersion(String libraryFile, String platform, List<Descriptor> found) {
        StringBuilder text = new StringBuilder(cannot(libraryFile)).append(" ").append(ApiVersion.VERSION)
            .append(" from the class path: it holds natives for ").append(platform).append(" of another version only:");
        for (Descriptor d : found) text.append(NL).append("  version ").append(d.version).append(" in ").append(d.url);
        return text.append(NL).append("The natives must be of the API's own version, ").append(ApiVersion.VERSION)
            .append(". ").append(putOnClassPath(platform)).append(" in their place.").toString();
    }

    private static String putOnClassPath(String platform) {
        return "Put " + Platform.nativesJar(platform, ApiVersion.VERSION) + " (Maven classifier "
            + Platform.classifier(platform) + ") on the class path";
    }
}
