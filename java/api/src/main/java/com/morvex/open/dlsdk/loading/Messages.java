// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.loading;

import java.util.Collection;
import java.util.List;
import java.util.Locale;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * The messages of a failed load, each written from the record of the attempt: what was looked for and
 * where, what was found, what the system said and, where its report tells, the likely reason and what
 * to do.
 */
final class Messages {
    private Messages() {}

    /** The oldest C library the Linux release build runs on. */
    private static final String C_LIBRARY_FLOOR = "glibc 2.17";
    private static final Pattern C_LIBRARY_VERSION = Pattern.compile("GLIBC_[0-9][0-9.]*");
    private static final String NL = System.lineSeparator();

    static String cannot(String file) {
        return "Cannot load " + file + " for " + Natives.API;
    }

    /** A failed load through java.library.path or System.loadLibrary. */
    static String libraryPath(Attempt a, String reported) {
        String found;
        if (a.folder == null) {
            found = "found in none of its folders";
        } else {
            found = "found in " + a.folder + (a.engineBeside ? ", with" : ", without") + " the engine " + a.engineFile
                + " beside it";
        }
        StringBuilder text = new StringBuilder(cannot(a.loading)).append('.').append(NL)
            .append("Looked for ").append(a.libraryFile).append(" in java.library.path [").append(a.searchPath)
            .append("]: ").append(found).append('.').append(NL)
            .append("The system said: ").append(reported);
        return withReason(text, likelyReason(a, a.folder == null ? "beside " + a.libraryFile : "in " + a.folder,
                                             reported));
    }

    /** A library taken from the class path that could be extracted but not loaded, for a reason other than its folder. */
    static String classPath(Attempt a, String reported) {
        String lower = reported.toLowerCase(Locale.ROOT);
        StringBuilder text = new StringBuilder(cannot(a.loading)).append('.').append(NL).append(a.took()).append(NL)
            .append("The system said: ").append(reported);
        String reason;
        if (!a.engineBeside && a.loadingFile.equals(a.libraryFile) && engineMissing(a.engineFile, reported)
            && !lower.contains("already loaded in another classloader")) {
            reason = "the system finds the engine " + a.engineFile + " nowhere: put it in a folder of"
                + " java.library.path, name it with -D" + Natives.ENGINE_PROPERTY + "=FILE, or add it beside "
                + a.libraryFile + " in a natives jar.";
        } else {
            reason = likelyReason(a, null, reported);
        }
        return withReason(text, reason);
    }

    private static String withReason(StringBuilder text, String reason) {
        if (reason != null) text.append(NL).append("Likely reason: ").append(reason);
        return text.toString();
    }

    private static boolean engineMissing(String engineFile, String reported) {
        String lower = reported.toLowerCase(Locale.ROOT);
        return reported.contains(engineFile) || lower.contains("can't find dependent libraries")
            || lower.contains("library not loaded");
    }

    /**
     * What the platform's report points to, where it points to something a user can act on; else null.
     * PUT_ENGINE: where to put a missing engine ("in FOLDER"), or null where the engine was beside the library.
     */
    private static String likelyReason(Attempt a, String putEngine, String reported) {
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
            // Where the file refused is named by its path, what its header says of it.
            Binary header = a.loading != null && new java.io.File(a.loading).isFile() ? Binary.of(new java.io.File(a.loading))
                                                                                     : null;
            return a.loadingFile + " is built for another architecture than this JVM (" + jvm() + ")"
                + (header == null ? "" : ": it is " + header.describe())
                + ": use a JVM of its architecture or the build of the library for this one.";
        }
        if (lower.contains("already loaded in another classloader")) {
            return "a JVM loads a native library for one class loader only, and another one has loaded it:"
                + " load " + Natives.API.substring(Natives.API.lastIndexOf('.') + 1)
                + " through one class loader that its users share.";
        }
        if (putEngine != null && !a.engineBeside && engineMissing(a.engineFile, reported)) {
            return "the engine " + a.engineFile + " is neither beside " + a.libraryFile
                + " nor anywhere the system looks for libraries: put it " + putEngine + ".";
        }
        if (a.folder == null && lower.contains("no " + Natives.LIBRARY + " in")) {
            return "put " + a.libraryFile + " and the engine " + a.engineFile
                + " in one folder and name it in -Djava.library.path.";
        }
        return null;
    }

    /**
     * The engine is built for another architecture than this JVM and no surrogate serves it here: what
     * each file is and what to do. LIBRARY: what the bridge's header says it is, or null.
     */
    static String otherArchitecture(Attempt a, java.io.File engine, Binary header, String library, String[] surrogate) {
        StringBuilder text = new StringBuilder(cannot(a.libraryFile)).append(": the engine ").append(engine)
            .append(" is ").append(header.describe()).append(", and this JVM is ").append(EngineFile.jvmBits())
            .append("-bit ").append(Platform.arch(a.platform)).append(" (").append(jvm()).append(")");
        if (library != null) text.append("; ").append(a.libraryFile).append(" is ").append(library);
        text.append('.').append(NL).append("A JVM loads no library of another architecture, so the engine was not loaded.")
            .append(NL).append("What to do: ");
        if (surrogate != null && surrogate[Platform.SURROGATE_ARCH].equals(header.arch)) {
            String folder = surrogate[Platform.SURROGATE_FOLDER];
            text.append("let the surrogate run the engine in a ").append(header.bits).append("-bit ").append(header.arch)
                .append(" host process: put the folder ").append(folder).append(" (").append(a.engineFile).append(" and ")
                .append(surrogate[Platform.SURROGATE_HOST]).append(") beside ").append(a.libraryFile)
                .append(" in its folder of java.library.path, or ")
                .append(Platform.nativesJar(a.platform, ApiVersion.VERSION)).append(", which holds it, on the class path");
        } else {
            text.append("use an engine built for ").append(Platform.arch(a.platform))
                .append(", or a JVM of the engine's architecture with the build of the library for it");
        }
        return text.append('.').toString();
    }

    private static String jvm() {
        String bits = System.getProperty("sun.arch.data.model");
        return System.getProperty("os.arch") + (bits == null ? "" : ", " + bits + "-bit");
    }

    /** No folder could take the natives, or a file of this class loader's own: START, then each folder tried. */
    static String nowhere(Attempt a, String start) {
        StringBuilder text = new StringBuilder(start);
        boolean noexec = false;
        boolean readOnly = false;
        boolean unnameable = false;
        for (Attempt.Tried t : a.tried) {
            text.append(NL).append("Tried ").append(t.folder).append(": ").append(t.why);
            noexec |= t.kind == Attempt.Kind.NOEXEC;
            readOnly |= t.kind == Attempt.Kind.READ_ONLY;
            unnameable |= t.kind == Attempt.Kind.UNNAMEABLE;
        }
        text.append(NL).append("Set -D").append(Cache.PROPERTY).append("=FOLDER to a folder of your own");
        if (noexec || readOnly) {
            text.append(" that is ").append(readOnly ? "writable" : "").append(noexec && readOnly ? " and " : "")
                .append(noexec ? "on a mount that allows programs (not noexec)" : "");
        } else {
            text.append(", writable by you alone");
        }
        if (unnameable) text.append(", whose name ").append(FolderNames.nameable());
        return text.append('.').toString();
    }

    /** The class path's natives, extracted nowhere. */
    static String noFolder(Attempt a) {
        return nowhere(a, cannot(a.libraryFile) + " from the class path" + a.source + ": no folder could take it.");
    }

    /** Another class loader has loaded the library, and no file of this one's own could be made. */
    static String noFileOfItsOwn(Attempt a) {
        return nowhere(a, cannot(a.libraryFile) + " for this class loader: another class loader of this JVM has loaded "
                              + a.loadedElsewhere + ", and the JDK loads a file for one class loader only; no link or"
                              + " copy of it could be made for this one.");
    }

    /** Something the loader did not foresee went wrong: what it was doing, what it had tried, and what happened. */
    static String unforeseen(Attempt a, Throwable e) {
        StringBuilder text = new StringBuilder(cannot(a.libraryFile)).append(": it failed while ").append(a.step)
            .append(": ").append(Natives.oneLine(e.toString()));
        return nowhere(a, text.toString());
    }

    /** Natives of other platforms only on the class path. */
    static String wrongPlatform(Attempt a, Collection<String> others, String reported) {
        StringBuilder text = new StringBuilder()
            .append(cannot(a.libraryFile)).append(": the class path holds natives for ")
            .append(String.join(", ", others)).append(", none for this JVM's platform ")
            .append(a.platform).append(" (").append(System.getProperty("os.name")).append(", ").append(jvm())
            .append(").").append(NL).append(putOnClassPath(a.platform));
        if (!Platform.published().contains(a.platform)) {
            text.append(", or use a JVM of a platform natives are published for: ")
                .append(String.join(", ", Platform.published()));
        }
        text.append(" (windows-x86 needs a 32-bit JVM, windows-x86_64 a 64-bit one).").append(NL)
            .append("System.loadLibrary(\"").append(Natives.LIBRARY).append("\") found none either: ")
            .append(reported);
        return text.toString();
    }

    /** Natives of this platform on the class path, none of this API's version. */
    static String wrongVersion(Attempt a, List<Descriptor> found) {
        StringBuilder text = new StringBuilder(cannot(a.libraryFile)).append(" ").append(ApiVersion.VERSION)
            .append(" from the class path: it holds natives for ").append(a.platform)
            .append(" of another version only:");
        for (Descriptor d : found) text.append(NL).append("  version ").append(d.version).append(" in ").append(d.url);
        return text.append(NL).append("The natives must be of the API's own version, ").append(ApiVersion.VERSION)
            .append(". ").append(putOnClassPath(a.platform)).append(" in their place.").toString();
    }

    private static String putOnClassPath(String platform) {
        return "Put " + Platform.nativesJar(platform, ApiVersion.VERSION) + " (Maven classifier "
            + Platform.classifier(platform) + ") on the class path";
    }
}
