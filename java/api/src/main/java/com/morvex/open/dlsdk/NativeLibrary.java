package com.morvex.open.dlsdk;

import java.io.File;
import java.util.Locale;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Loads the native library {@code jni_pelorn} and, beside it, the engine {@code pelorn} it is linked
 * against, for {@link TrovDownloadAPI}.
 *
 * <p>The folders of {@code java.library.path} are searched in order for the library's file name
 * ({@code System.mapLibraryName("jni_pelorn")}: {@code libjni_pelorn.so}, {@code jni_pelorn.dll},
 * {@code libjni_pelorn.dylib}); empty entries, folders that do not exist and entries that are files are
 * passed over. In the first folder that holds it:
 *
 * <ul>
 *   <li>if the engine's file name ({@code System.mapLibraryName("pelorn")}) lies there too, the engine
 *       is loaded first by its full path, then the library by its full path. The system then binds the
 *       library to the engine already loaded, wherever else an engine lies: Windows, which does not look
 *       beside a DLL for what it needs, finds it this way;
 *   <li>else the library alone is loaded by its full path, and the system finds the engine as it
 *       would for any program: by the library's run path ({@code $ORIGIN}, {@code @loader_path}) and
 *       its own search.
 * </ul>
 *
 * <p>If no folder holds the library, {@link System#loadLibrary(String)} is left to find it, so that a
 * class loader or an application with a library lookup of its own keeps working.
 *
 * <p>Nothing of the library's own runs when it is loaded. A failed load throws {@link
 * UnsatisfiedLinkError} with a few lines saying what was looked for and where, what was found, what the
 * system reported (also kept as the cause) and, where it can be told, the likely reason.
 */
final class NativeLibrary {
    private NativeLibrary() {}

    private static final String LIBRARY = "jni_pelorn";
    private static final String ENGINE = "pelorn";
    /** The oldest C library the Linux release build runs on. */
    private static final String C_LIBRARY_FLOOR = "glibc 2.17";
    private static final Pattern C_LIBRARY_VERSION = Pattern.compile("GLIBC_[0-9][0-9.]*");

    /**
     * Loads the library and its engine as the class comment says.
     *
     * @throws UnsatisfiedLinkError if the library or the engine cannot be loaded
     */
    static void load() {
        String libraryFile = System.mapLibraryName(LIBRARY);
        String engineFile = System.mapLibraryName(ENGINE);
        String searchPath = System.getProperty("java.library.path", "");
        File folder = findFolder(searchPath, libraryFile);
        File engine = folder == null ? null : new File(folder, engineFile);
        boolean engineBeside = engine != null && engine.isFile();
        String failed = null;
        String failedFile = libraryFile;
        try {
            if (folder == null) {
                failed = libraryFile + " through System.loadLibrary(\"" + LIBRARY + "\")";
                System.loadLibrary(LIBRARY);
            } else {
                if (engineBeside) {
                    failed = "the engine " + engine.getAbsolutePath() + " before " + libraryFile;
                    failedFile = engineFile;
                    System.load(engine.getAbsolutePath());
                }
                File library = new File(folder, libraryFile);
                failed = library.getAbsolutePath();
                failedFile = libraryFile;
                System.load(library.getAbsolutePath());
            }
        } catch (UnsatisfiedLinkError e) {
            // macOS reports over several lines; one keeps the message short.
            String reported = String.valueOf(e.getMessage()).replaceAll("\\s*\\R\\s*", " ");
            UnsatisfiedLinkError failure = new UnsatisfiedLinkError(
                explain(libraryFile, engineFile, searchPath, folder, engineBeside, failed, failedFile, reported));
            failure.initCause(e);
            throw failure;
        }
    }

    /** The first folder of {@code searchPath} that holds a file {@code libraryFile}, or null. */
    private static File findFolder(String searchPath, String libraryFile) {
        for (String entry : searchPath.split(Pattern.quote(File.pathSeparator))) {
            // new File("", name) would be name at the root of the file system: an empty entry names nothing.
            if (entry.isEmpty()) continue;
            File folder = new File(entry);
            if (folder.isDirectory() && new File(folder, libraryFile).isFile()) return folder.getAbsoluteFile();
        }
        return null;
    }

    /** The message of a failed load: what was looked for, where, what was found and what went wrong. */
    private static String explain(String libraryFile, String engineFile, String searchPath, File folder,
                                  boolean engineBeside, String failed, String failedFile, String reported) {
        String found;
        if (folder == null) {
            found = "found in none of its folders";
        } else {
            found = "found in " + folder + (engineBeside ? ", with" : ", without") + " the engine " + engineFile
                + " beside it";
        }
        String nl = System.lineSeparator();
        StringBuilder text = new StringBuilder()
            .append("Cannot load ").append(failed).append(" for ").append(TrovDownloadAPI.class.getName())
            .append('.').append(nl)
            .append("Looked for ").append(libraryFile).append(" in java.library.path [").append(searchPath)
            .append("]: ").append(found).append('.').append(nl)
            .append("The system said: ").append(reported);
        String reason = likelyReason(libraryFile, engineFile, folder, engineBeside, failedFile, reported);
        if (reason != null) text.append(nl).append("Likely reason: ").append(reason);
        return text.toString();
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
        boolean engineMissing = reported.contains(engineFile) || lower.contains("can't find dependent libraries")
            || lower.contains("library not loaded");
        if (!engineBeside && engineMissing) {
            return "the engine " + engineFile + " is neither beside " + libraryFile
                + " nor anywhere the system looks for libraries: put it "
                + (folder == null ? "beside " + libraryFile : "in " + folder) + ".";
        }
        if (folder == null && lower.contains("no " + LIBRARY + " in")) {
            return "put " + libraryFile + " and the engine " + engineFile
                + " in one folder and name it in -Djava.library.path.";
        }
        return null;
    }
}
