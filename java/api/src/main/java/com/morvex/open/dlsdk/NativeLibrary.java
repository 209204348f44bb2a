// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.net.URL;
import java.net.URLConnection;
import java.nio.charset.StandardCharsets;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserPrincipal;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Properties;
import java.util.Set;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Loads the native library {@code jni_pelorn} and, before it, the engine {@code pelorn} it is linked
 * against, for {@link TrovDownloadAPI}. Nothing of the library's own runs when it is loaded. In order:
 *
 * <ol>
 *   <li>the first folder of {@code java.library.path} that holds the library: the engine beside it, if
 *       there, then the library, each by its full path;
 *   <li>else the natives of this platform on the class path ({@code META-INF/native/jni_pelorn/<platform>/}
 *       with its {@code natives.properties}): extracted into a per-user cache, checked against their
 *       SHA-256 and loaded from there; the engine first, from {@code jni_pelorn.engine}, else beside the
 *       library in the jar, else a folder of {@code java.library.path}, else the system's own search;
 *   <li>else {@link System#loadLibrary(String)}, so that a class loader's own library lookup still works.
 * </ol>
 *
 * <p>System properties: {@code jni_pelorn.engine} (the engine's file), {@code jni_pelorn.cache} (the
 * folder the natives are extracted into), {@code jni_pelorn.debug=true} (each step on standard error).
 * A failed load throws {@link UnsatisfiedLinkError} saying what was tried and the likely reason.
 */
final class NativeLibrary {
    private NativeLibrary() {}

    private static final String LIBRARY = "jni_pelorn";
    private static final String ENGINE = "pelorn";
    /** The oldest C library the Linux release build runs on. */
    private static final String C_LIBRARY_FLOOR = "glibc 2.17";
    private static final Pattern C_LIBRARY_VERSION = Pattern.compile("GLIBC_[0-9][0-9.]*");

    private static final String ENGINE_PROPERTY = "jni_pelorn.engine";
    private static final String CACHE_PROPERTY = "jni_pelorn.cache";
    private static final String DEBUG_PROPERTY = "jni_pelorn.debug";
    /** The resource folder of a platform's natives: this, the platform id and '/'. */
    private static final String RESOURCES = "META-INF/native/jni_pelorn/";
    private static final String DESCRIPTOR = "natives.properties";
    /** The platforms natives jars are published for; the test builds add linux-x86 and linux-arm64. */
    private static final String[] PUBLISHED = {"linux-x86_64", "windows-x86", "macos-arm64"};
    private static final String[] OSES = {"linux", "windows", "macos"};
    private static final String[] ARCHES = {"x86_64", "x86", "arm64"};
    private static final Pattern SAFE_NAME = Pattern.compile("[A-Za-z0-9][A-Za-z0-9._+-]*");
    private static final Pattern SHA256_HEX = Pattern.compile("[0-9a-f]{64}");
    private static final boolean DEBUG = Boolean.getBoolean(DEBUG_PROPERTY);

    /**
     * Loads the library and its engine as the class comment says.
     *
     * @throws UnsatisfiedLinkError if the library or the engine cannot be loaded
     */
    static void load() {
        String libraryFile = System.mapLibraryName(LIBRARY);
        String engineFile = System.mapLibraryName(ENGINE);
        String searchPath = System.getProperty("java.library.path", "");
        debug("looking for " + libraryFile + " in java.library.path [" + searchPath + "]");
        File folder = findFolder(searchPath, libraryFile);
        if (folder == null && ClassPath.load(libraryFile, engineFile, searchPath)) return;
        File engine = folder == null ? null : new File(folder, engineFile);
        boolean engineBeside = engine != null && engine.isFile();
        String failed = null;
        String failedFile = libraryFile;
        try {
            if (folder == null) {
                failed = libraryFile + " through System.loadLibrary(\"" + LIBRARY + "\")";
                debug("loading through System.loadLibrary(\"" + LIBRARY + "\")");
                System.loadLibrary(LIBRARY);
            } else {
                if (engineBeside) {
                    failed = "the engine " + engine.getAbsolutePath() + " before " + libraryFile;
                    failedFile = engineFile;
                    debug("loading the engine " + engine.getAbsolutePath());
                    System.load(engine.getAbsolutePath());
                }
                File library = new File(folder, libraryFile);
                failed = library.getAbsolutePath();
                failedFile = libraryFile;
                debug("loading " + library.getAbsolutePath());
                System.load(library.getAbsolutePath());
            }
        } catch (UnsatisfiedLinkError e) {
            // macOS reports over several lines; one keeps the message short.
            String reported = oneLine(e);
            UnsatisfiedLinkError failure = new UnsatisfiedLinkError(
                explain(libraryFile, engineFile, searchPath, folder, engineBeside, failed, failedFile, reported));
            failure.initCause(e);
            throw failure;
        }
        debug("loaded");
    }

    /** With jni_pelorn.debug=true, one line on standard error. */
    static void debug(String step) {
        if (DEBUG) System.err.println("jni_pelorn: " + step);
    }

    static String oneLine(Throwable e) {
        return String.valueOf(e.getMessage()).replaceAll("\\s*\\R\\s*", " ");
    }

    static UnsatisfiedLinkError failure(String message, Throwable cause) {
        UnsatisfiedLinkError failure = new UnsatisfiedLinkError(message);
        if (cause != null) failure.initCause(cause);
        return failure;
    }

    /**
     * The platform id, {@code <os>-<arch>}, of an {@code os.name} and {@code os.arch}: linux, windows or
     * macos, and x86_64, x86 or arm64; other systems and architectures by their own names, in lower case.
     */
    static String platform(String osName, String osArch) {
        String name = osName.toLowerCase(Locale.ROOT);
        String os;
        if (name.startsWith("linux")) {
            os = "linux";
        } else if (name.startsWith("windows")) {
            os = "windows";
        } else if (name.startsWith("mac") || name.startsWith("darwin")) {
            os = "macos";
        } else {
            os = name.replaceAll("[^a-z0-9]", "");
        }
        String arch = osArch.toLowerCase(Locale.ROOT);
        if (arch.equals("amd64") || arch.equals("x86_64") || arch.equals("x86-64")) {
            arch = "x86_64";
        } else if (arch.matches("x86|i[3-6]86")) {
            arch = "x86";
        } else if (arch.equals("aarch64") || arch.equals("arm64")) {
            arch = "arm64";
        } else {
            arch = arch.replaceAll("[^a-z0-9_]", "");
        }
        return os + "-" + arch;
    }

    /** Loading from the natives on the class path. */
    static final class ClassPath {
        private ClassPath() {}

        /** A file of the natives to extract: its name, where to read it, its SHA-256 in hex. */
        static final class Native {
            final String name;
            final URL url;
            final String sha256;

            Native(String name, URL url, String sha256) {
                this.name = name;
                this.url = url;
                this.sha256 = sha256;
            }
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

        /** A folder that cannot serve: not writable, someone else's, or on a noexec mount. */
        static final class Unusable extends Exception {
            private static final long serialVersionUID = 1L;
            final boolean noexec;
            final boolean readOnly;

            Unusable(String why, boolean noexec, boolean readOnly, Throwable cause) {
                super(why, cause);
                this.noexec = noexec;
                this.readOnly = readOnly;
            }
        }

        /**
         * Loads the library and the engine from the natives of this platform on the class path. Returns
         * false when the class path holds no natives at all.
         */
        static boolean load(String libraryFile, String engineFile, String searchPath) {
            String platform = platform(System.getProperty("os.name", ""), System.getProperty("os.arch", ""));
            ClassLoader loader = NativeLibrary.class.getClassLoader();
            if (loader == null) loader = ClassLoader.getSystemClassLoader();
            String folder = RESOURCES + platform + "/";
            debug("not in java.library.path; looking on the class path for " + folder + DESCRIPTOR);

            List<URL> descriptors;
            try {
                descriptors = NativesModules.resources(loader, folder + DESCRIPTOR);
            } catch (IOException e) {
                throw failure(cannot(libraryFile) + " from the class path: " + folder + DESCRIPTOR
                                  + " cannot be read: " + e, e);
            }
            if (descriptors.isEmpty()) {
                Map<String, String> others = otherPlatforms(loader, platform);
                if (others.isEmpty()) {
                    debug("no natives on the class path");
                    return false;
                }
                wrongPlatform(platform, others);
                return true;
            }

            // The library from the first descriptor that lists it; the engine from the first that lists it,
            // else from whatever jar holds it in the same folder.
            Native library = null;
            Native engineInJar = null;
            String version = null;
            URL libraryDescriptor = null;
            for (URL url : descriptors) {
                Properties descriptor = readDescriptor(url, platform, libraryFile);
                debug("natives " + platform + " " + descriptor.getProperty("version") + " in " + url);
                if (library == null) library = listed(descriptor, url, libraryFile);
                if (library != null && version == null) {
                    version = descriptor.getProperty("version");
                    libraryDescriptor = url;
                }
                if (engineInJar == null) engineInJar = listed(descriptor, url, engineFile);
            }
            if (library == null) {
                throw failure(cannot(libraryFile) + " from the class path: no " + folder + DESCRIPTOR
                                  + " lists it " + descriptors + ".", null);
            }
            String source = " (natives " + platform + " " + version + ", " + libraryDescriptor + ")";

            // The engine: named by the property, beside the library in a jar, in a folder of java.library.path,
            // or left to the system's own search.
            String engineProperty = System.getProperty(ENGINE_PROPERTY, "");
            File engine = null;
            String engineFrom;
            if (!engineProperty.isEmpty()) {
                engineInJar = null;
                engine = new File(engineProperty).getAbsoluteFile();
                engineFrom = "the engine " + engine + " named by " + ENGINE_PROPERTY;
                if (!engine.isFile()) {
                    throw failure(cannot(libraryFile) + source + ":" + System.lineSeparator() + ENGINE_PROPERTY
                                      + " names " + engine + ", which is not a file.", null);
                }
            } else {
                if (engineInJar == null) {
                    URL url = loader.getResource(folder + engineFile);
                    if (url != null) engineInJar = new Native(engineFile, url, null);
                }
                if (engineInJar != null) {
                    engineFrom = "the engine " + engineFile + " beside it in " + engineInJar.url;
                } else {
                    File engineFolder = findFolder(searchPath, engineFile);
                    if (engineFolder != null) {
                        engine = new File(engineFolder, engineFile);
                        engineFrom = "the engine " + engine + " from java.library.path";
                    } else {
                        engineFrom = "the engine " + engineFile + " left to the system's search";
                    }
                }
            }
            debug("engine: " + engineFrom);
            String took = "Took " + libraryFile + " from the class path" + source + ", " + engineFrom + ".";

            if (engine != null) {
                try {
                    debug("loading the engine " + engine);
                    System.load(engine.getPath());
                } catch (UnsatisfiedLinkError e) {
                    throw explained("the engine " + engine + " before " + libraryFile, took, engineFile,
                                    libraryFile, engineFile, false, e);
                }
            }

            List<Native> natives = new ArrayList<Native>();
            natives.add(library);
            if (engineInJar != null) {
                if (engineInJar.sha256 == null) {
                    engineInJar = new Native(engineFile, engineInJar.url, hashOf(engineInJar.url, libraryFile));
                }
                natives.add(engineInJar);
            }
            String key = version + "-" + platform + "-" + key(natives);

            List<Tried> tried = new ArrayList<Tried>();
            UnsatisfiedLinkError lastError = null;
            String cacheProperty = System.getProperty(CACHE_PROPERTY, "");
            List<Path> bases = bases(cacheProperty);
            for (int i = 0; i < bases.size(); i++) {
                Path dir = bases.get(i).resolve(key);
                debug("extracting into " + dir);
                try {
                    // A folder of our own naming must be this user's alone too; one the property names may be shared.
                    extract(dir, natives, i > 0 || cacheProperty.isEmpty());
                } catch (Unusable e) {
                    debug("cannot use " + dir + ": " + e.getMessage());
                    tried.add(new Tried(dir, e.getMessage(), e.noexec, e.readOnly));
                    continue;
                }
                String loading = null;
                String loadingFile = null;
                try {
                    if (engineInJar != null) {
                        loadingFile = engineFile;
                        loading = "the engine " + dir.resolve(engineFile) + " before " + libraryFile;
                        debug("loading the engine " + dir.resolve(engineFile));
                        System.load(dir.resolve(engineFile).toString());
                    }
                    loadingFile = libraryFile;
                    loading = dir.resolve(libraryFile).toString();
                    debug("loading " + loading);
                    System.load(loading);
                    debug("loaded");
                    return true;
                } catch (UnsatisfiedLinkError e) {
                    String reported = oneLine(e).toLowerCase(Locale.ROOT);
                    boolean noexec = Mounts.noexec(dir);
                    if (noexec || reported.contains("failed to map segment")
                        || reported.contains("operation not permitted")) {
                        String why = noexec ? "on a noexec mount (" + Mounts.mountPoint(dir) + "), where no library"
                                                  + " can be loaded: " + oneLine(e)
                                            : "the system cannot map the library from there (a noexec mount?): "
                                                  + oneLine(e);
                        debug("cannot use " + dir + ": " + why);
                        tried.add(new Tried(dir, why, true, false));
                        lastError = e;
                        continue;
                    }
                    throw explained(loading, took, loadingFile, libraryFile, engineFile, engineInJar != null, e);
                }
            }
            throw nowhere(libraryFile, source, tried, lastError);
        }

        static String cannot(String libraryFile) {
            return "Cannot load " + libraryFile + " for " + TrovDownloadAPI.class.getName();
        }

        /** A descriptor's entry for FILE, or null when it does not list it. */
        static Native listed(Properties descriptor, URL url, String file) {
            String files = descriptor.getProperty("files", "");
            for (String name : files.split(",")) {
                if (name.trim().equals(file)) {
                    try {
                        return new Native(file, new URL(url, file), descriptor.getProperty("sha256." + file));
                    } catch (IOException e) {
                        throw failure("Cannot locate " + file + " beside " + url + ": " + e, e);
                    }
                }
            }
            return null;
        }

        /** Reads and checks a descriptor: its platform, a version fit for a folder name, a SHA-256 per file. */
        static Properties readDescriptor(URL url, String platform, String libraryFile) {
            Properties descriptor = new Properties();
            try (InputStream in = open(url)) {
                descriptor.load(new InputStreamReader(in, StandardCharsets.UTF_8));
            } catch (IOException e) {
                throw failure(cannot(libraryFile) + " from the class path: " + url + " cannot be read: " + e, e);
            }
            String problem = null;
            String version = descriptor.getProperty("version", "");
            if (!platform.equals(descriptor.getProperty("platform"))) {
                problem = "its platform is " + descriptor.getProperty("platform") + ", not " + platform;
            } else if (!SAFE_NAME.matcher(version).matches()) {
                problem = "its version '" + version + "' is missing or not of letters, digits and ._+-";
            } else {
                for (String name : descriptor.getProperty("files", "").split(",")) {
                    name = name.trim();
                    String sha = descriptor.getProperty("sha256." + name, "");
                    if (!SAFE_NAME.matcher(name).matches()) {
                        problem = "its files hold '" + name + "', not a file name";
                    } else if (!SHA256_HEX.matcher(sha).matches()) {
                        problem = "sha256." + name + " is not 64 hexadecimal digits";
                    }
                    if (problem != null) break;
                }
            }
            if (problem != null) {
                throw failure(cannot(libraryFile) + " from the class path: " + url + " is not a valid "
                                  + DESCRIPTOR + ": " + problem + ".", null);
            }
            return descriptor;
        }

        static InputStream open(URL url) throws IOException {
            URLConnection connection = url.openConnection();
            // A cached jar file stays open; the class loader has its own.
            connection.setUseCaches(false);
            return connection.getInputStream();
        }

        /** The SHA-256 of a resource the descriptors do not list (an engine in a jar of its own). */
        static String hashOf(URL url, String libraryFile) {
            try (InputStream in = open(url)) {
                return copy(in, null);
            } catch (IOException e) {
                throw failure(cannot(libraryFile) + " from the class path: " + url + " cannot be read: " + e, e);
            }
        }

        /** The first 16 hexadecimal digits of a SHA-256 over the names and SHA-256 of the natives. */
        static String key(List<Native> natives) {
            Map<String, String> sorted = new TreeMap<String, String>();
            for (Native n : natives) sorted.put(n.name, n.sha256);
            Sha256 digest = new Sha256();
            for (Map.Entry<String, String> e : sorted.entrySet()) {
                byte[] line = (e.getKey() + "=" + e.getValue() + "\n").getBytes(StandardCharsets.UTF_8);
                digest.update(line, 0, line.length);
            }
            return hex(digest.digest()).substring(0, 16);
        }

        /**
         * The folders the natives may go into, in order: the cache (jni_pelorn.cache, else the user's cache
         * folder), then a folder of this user's own in java.io.tmpdir.
         */
        static List<Path> bases(String property) {
            List<Path> bases = new ArrayList<Path>();
            if (!property.isEmpty()) {
                bases.add(Paths.get(property).toAbsolutePath());
            } else {
                Path cache = userCache();
                if (cache != null) bases.add(cache.resolve(LIBRARY));
            }
            String user = System.getProperty("user.name", "").replaceAll("[^A-Za-z0-9._-]", "_");
            bases.add(Paths.get(System.getProperty("java.io.tmpdir")).toAbsolutePath().resolve(LIBRARY + "-" + user));
            return bases;
        }

        /** The user's cache folder: $XDG_CACHE_HOME or ~/.cache, ~/Library/Caches, %LOCALAPPDATA%. */
        static Path userCache() {
            String os = System.getProperty("os.name", "").toLowerCase(Locale.ROOT);
            String home = System.getProperty("user.home", "");
            if (os.startsWith("windows")) {
                String local = System.getenv("LOCALAPPDATA");
                if (local != null && !local.isEmpty()) return Paths.get(local);
                return home.isEmpty() ? null : Paths.get(home, "AppData", "Local");
            }
            if (os.startsWith("mac") || os.startsWith("darwin")) {
                return home.isEmpty() ? null : Paths.get(home, "Library", "Caches");
            }
            String xdg = System.getenv("XDG_CACHE_HOME");
            // The XDG rules ignore a relative path.
            if (xdg != null && xdg.startsWith("/")) return Paths.get(xdg);
            return home.isEmpty() ? null : Paths.get(home, ".cache");
        }

        /**
         * Makes DIR (owner-only where the file system is POSIX) and puts there each of the natives that is not
         * there already with its SHA-256 and owner-only permissions: through a file of a unique name, checked,
         * then moved into place in one step.
         */
        static void extract(Path dir, List<Native> natives, boolean checkParent) throws Unusable {
            boolean posix = FileSystems.getDefault().supportedFileAttributeViews().contains("posix");
            try {
                if (posix) {
                    FileAttribute<Set<PosixFilePermission>> owner =
                        PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------"));
                    Files.createDirectories(dir.getParent(), owner);
                    try {
                        Files.createDirectory(dir, owner);
                    } catch (FileAlreadyExistsException e) {
                        // made before, by this user or another JVM now: checked below
                    }
                } else {
                    Files.createDirectories(dir);
                }
            } catch (IOException e) {
                throw unusable("cannot make the folder", dir, e);
            }
            UserPrincipal me = posix ? currentUser() : null;
            if (posix && checkParent) checkPrivate(dir.getParent(), true, me);
            if (posix) checkPrivate(dir, true, me);
            for (Native n : natives) {
                Path target = dir.resolve(n.name);
                try {
                    if (Files.exists(target, LinkOption.NOFOLLOW_LINKS)) {
                        String why = posix ? whyNotPrivate(target, false, me) : null;
                        if (why == null && n.sha256.equals(hashOf(target))) {
                            debug(target + " is there with its SHA-256");
                            continue;
                        }
                        debug("replacing " + target + ": " + (why != null ? why : "its SHA-256 differs"));
                    }
                    Path temp = posix ? Files.createTempFile(dir, "." + n.name + ".", ".tmp",
                                                             PosixFilePermissions.asFileAttribute(
                                                                 PosixFilePermissions.fromString("rwx------")))
                                      : Files.createTempFile(dir, "." + n.name + ".", ".tmp");
                    try {
                        String sha;
                        try (InputStream in = open(n.url); OutputStream out = Files.newOutputStream(temp)) {
                            sha = copy(in, out);
                        }
                        if (!sha.equals(n.sha256)) {
                            throw failure("Cannot load " + n.name + " for " + TrovDownloadAPI.class.getName() + ": "
                                              + n.url + " does not match its SHA-256 in " + DESCRIPTOR + " (" + sha
                                              + ", not " + n.sha256 + "): the natives jar is damaged.", null);
                        }
                        try {
                            // Another JVM may have put it there meanwhile: a JVM that loaded that one keeps it,
                            // rather than a file since replaced.
                            if (Files.isRegularFile(target, LinkOption.NOFOLLOW_LINKS)
                                && (!posix || whyNotPrivate(target, false, me) == null)
                                && n.sha256.equals(hashOf(target))) {
                                debug(target + " was put there meanwhile with its SHA-256");
                            } else {
                                Files.move(temp, target, StandardCopyOption.ATOMIC_MOVE);
                                debug("extracted " + target);
                            }
                        } catch (IOException e) {
                            // Windows does not replace a file another JVM has loaded: the same file is fine.
                            if (!Files.isRegularFile(target, LinkOption.NOFOLLOW_LINKS)
                                || !n.sha256.equals(hashOf(target))) {
                                throw e;
                            }
                            debug(target + " was put there meanwhile with its SHA-256");
                        }
                    } finally {
                        Files.deleteIfExists(temp);
                    }
                } catch (IOException e) {
                    throw unusable("cannot write " + n.name, dir, e);
                }
            }
            // Checked once more right before loading: the folder and each file.
            if (posix) {
                if (checkParent) checkPrivate(dir.getParent(), true, me);
                checkPrivate(dir, true, me);
                for (Native n : natives) checkPrivate(dir.resolve(n.name), false, me);
            }
        }

        static Unusable unusable(String what, Path dir, IOException e) {
            String reason = e instanceof FileSystemException && ((FileSystemException) e).getReason() != null
                                ? ((FileSystemException) e).getFile() + ": " + ((FileSystemException) e).getReason()
                                : e.toString();
            boolean readOnly = String.valueOf(e.getMessage()).contains("Read-only file system") || Mounts.readOnly(dir);
            boolean denied = e instanceof AccessDeniedException;
            return new Unusable(what + " (" + (readOnly ? "a read-only file system" : denied ? "not writable" : "failed")
                                    + "): " + reason, false, readOnly, e);
        }

        /** Refuses a folder or file another user could have written: not ours, or writable by others. */
        static void checkPrivate(Path path, boolean folder, UserPrincipal me) throws Unusable {
            String why = whyNotPrivate(path, folder, me);
            if (why != null) throw new Unusable("refused: " + why, false, false, null);
        }

        static String whyNotPrivate(Path path, boolean folder, UserPrincipal me) {
            PosixFileAttributes attributes;
            try {
                attributes = Files.readAttributes(path, PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
            } catch (IOException e) {
                return path + " cannot be read: " + e;
            }
            if (attributes.isSymbolicLink()) return path + " is a symbolic link";
            if (folder ? !attributes.isDirectory() : !attributes.isRegularFile()) {
                return path + " is not a " + (folder ? "folder" : "file");
            }
            if (me != null && !me.equals(attributes.owner())) {
                return path + " belongs to " + attributes.owner().getName() + ", not to " + me.getName();
            }
            Set<PosixFilePermission> permissions = attributes.permissions();
            if (permissions.contains(PosixFilePermission.GROUP_WRITE)
                || permissions.contains(PosixFilePermission.OTHERS_WRITE)) {
                return path + " is writable by others (" + PosixFilePermissions.toString(permissions) + ")";
            }
            return null;
        }

        /** The user this JVM runs as, or null when it cannot be told. */
        static UserPrincipal currentUser() {
            try {
                return FileSystems.getDefault().getUserPrincipalLookupService().lookupPrincipalByName(
                    System.getProperty("user.name", ""));
            } catch (IOException | RuntimeException e) {
                // No name for this user (a container's bare uid): the owner of what this process makes.
            }
            try {
                Path probe = Files.createTempFile(LIBRARY, ".owner");
                try {
                    return Files.getOwner(probe);
                } finally {
                    Files.deleteIfExists(probe);
                }
            } catch (IOException | RuntimeException e) {
                return null;
            }
        }

        static String hashOf(Path file) throws IOException {
            try (InputStream in = Files.newInputStream(file)) {
                return copy(in, null);
            }
        }

        /** Copies IN to OUT (if given); returns the SHA-256 of what was read, in hex. */
        static String copy(InputStream in, OutputStream out) throws IOException {
            Sha256 digest = new Sha256();
            byte[] buffer = new byte[64 * 1024];
            for (int n; (n = in.read(buffer)) != -1;) {
                digest.update(buffer, 0, n);
                if (out != null) out.write(buffer, 0, n);
            }
            return hex(digest.digest());
        }

        static String hex(byte[] bytes) {
            StringBuilder text = new StringBuilder(bytes.length * 2);
            for (byte b : bytes) text.append(Character.forDigit((b >> 4) & 0xf, 16)).append(Character.forDigit(b & 0xf, 16));
            return text.toString();
        }

        /** The platforms other than this one whose natives the class path holds, each with its version. */
        static Map<String, String> otherPlatforms(ClassLoader loader, String platform) {
            Map<String, String> found = new TreeMap<String, String>();
            for (String os : OSES) {
                for (String arch : ARCHES) {
                    String other = os + "-" + arch;
                    URL url = other.equals(platform) ? null : loader.getResource(RESOURCES + other + "/" + DESCRIPTOR);
                    if (url == null) continue;
                    Properties descriptor = new Properties();
                    try (InputStream in = open(url)) {
                        descriptor.load(new InputStreamReader(in, StandardCharsets.UTF_8));
                    } catch (IOException e) {
                        // named all the same
                    }
                    found.put(other, descriptor.getProperty("version", ""));
                }
            }
            debug("no natives for " + platform + " on the class path; natives for " + found.keySet());
            return found;
        }

        /** Natives of other platforms only: System.loadLibrary may still find one; else says what is missing. */
        static void wrongPlatform(String platform, Map<String, String> others) {
            try {
                debug("loading through System.loadLibrary(\"" + LIBRARY + "\")");
                System.loadLibrary(LIBRARY);
                debug("loaded");
                return;
            } catch (UnsatisfiedLinkError e) {
                String version = "<version>";
                for (String v : others.values()) {
                    if (!v.isEmpty()) version = v;
                }
                String nl = System.lineSeparator();
                String bits = System.getProperty("sun.arch.data.model");
                StringBuilder text = new StringBuilder()
                    .append("Cannot load ").append(System.mapLibraryName(LIBRARY)).append(" for ")
                    .append(TrovDownloadAPI.class.getName()).append(": the class path holds natives for ")
                    .append(String.join(", ", others.keySet())).append(", none for this JVM's platform ")
                    .append(platform).append(" (").append(System.getProperty("os.name")).append(", ")
                    .append(System.getProperty("os.arch")).append(bits == null ? "" : ", " + bits + "-bit")
                    .append(").").append(nl)
                    .append("Put jni_pelorn-api-").append(version).append("-natives-").append(platform)
                    .append(".jar (Maven classifier natives-").append(platform).append(") on the class path");
                boolean published = false;
                for (String p : PUBLISHED) published |= p.equals(platform);
                if (!published) {
                    text.append(", or use a JVM of a platform natives are published for: ")
                        .append(String.join(", ", PUBLISHED));
                }
                text.append(" (windows-x86 needs a 32-bit JVM).").append(nl)
                    .append("System.loadLibrary(\"").append(LIBRARY).append("\") found none either: ").append(oneLine(e));
                throw failure(text.toString(), e);
            }
        }

        /** A library that could be extracted but not loaded, for a reason other than its folder. */
        static UnsatisfiedLinkError explained(String loading, String took, String failedFile, String libraryFile,
                                              String engineFile, boolean engineBeside, UnsatisfiedLinkError e) {
            String reported = oneLine(e);
            String lower = reported.toLowerCase(Locale.ROOT);
            String nl = System.lineSeparator();
            StringBuilder text = new StringBuilder()
                .append("Cannot load ").append(loading).append(" for ").append(TrovDownloadAPI.class.getName())
                .append('.').append(nl).append(took).append(nl).append("The system said: ").append(reported);
            String reason;
            boolean engineMissing = reported.contains(engineFile) || lower.contains("can't find dependent libraries")
                || lower.contains("library not loaded");
            if (!engineBeside && failedFile.equals(libraryFile) && engineMissing
                && !lower.contains("already loaded in another classloader")) {
                reason = "the system finds the engine " + engineFile + " nowhere: put it in a folder of"
                    + " java.library.path, name it with -D" + ENGINE_PROPERTY + "=FILE, or add it beside "
                    + libraryFile + " in a natives jar.";
            } else {
                reason = likelyReason(libraryFile, engineFile, null, true, failedFile, reported);
            }
            if (reason != null) text.append(nl).append("Likely reason: ").append(reason);
            return failure(text.toString(), e);
        }

        /** No folder could take the natives or load them from there. */
        static UnsatisfiedLinkError nowhere(String libraryFile, String source, List<Tried> tried,
                                            UnsatisfiedLinkError lastError) {
            String nl = System.lineSeparator();
            StringBuilder text = new StringBuilder(cannot(libraryFile)).append(" from the class path").append(source)
                .append(": no folder could take it.");
            boolean noexec = false;
            boolean readOnly = false;
            for (Tried t : tried) {
                text.append(nl).append("Tried ").append(t.folder).append(": ").append(t.why);
                noexec |= t.noexec;
                readOnly |= t.readOnly;
            }
            text.append(nl).append("Set -D").append(CACHE_PROPERTY).append("=FOLDER to a folder of your own");
            if (noexec || readOnly) {
                text.append(" that is ").append(readOnly ? "writable" : "").append(noexec && readOnly ? " and " : "")
                    .append(noexec ? "on a mount that allows programs (not noexec)" : "");
            } else {
                text.append(", writable by you alone");
            }
            text.append('.');
            return failure(text.toString(), lastError);
        }
    }

    /**
     * SHA-256 (FIPS 180-4), here rather than through MessageDigest: a JVM that has not used its security
     * providers yet spends tens of milliseconds starting them, on every start-up that loads the library.
     */
    static final class Sha256 {
        private static final int[] K = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        private final int[] h = {
            0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
        private final int[] w = new int[64];
        private final byte[] block = new byte[64];
        private int held;
        private long length;

        void update(byte[] bytes, int offset, int count) {
            length += count;
            int end = offset + count;
            if (held > 0) {
                int n = Math.min(64 - held, count);
                System.arraycopy(bytes, offset, block, held, n);
                held += n;
                offset += n;
                if (held < 64) return;
                compress(block, 0, 1);
                held = 0;
            }
            int blocks = (end - offset) / 64;
            compress(bytes, offset, blocks);
            offset += blocks * 64;
            System.arraycopy(bytes, offset, block, 0, end - offset);
            held = end - offset;
        }

        byte[] digest() {
            long bits = length * 8;
            byte[] pad = new byte[held < 56 ? 64 - held : 128 - held];
            pad[0] = (byte) 0x80;
            for (int i = 0; i < 8; i++) pad[pad.length - 1 - i] = (byte) (bits >>> (8 * i));
            update(pad, 0, pad.length);
            byte[] out = new byte[32];
            for (int i = 0; i < 32; i++) out[i] = (byte) (h[i / 4] >>> (24 - 8 * (i % 4)));
            return out;
        }

        /**
         * Hashes BLOCKS blocks of 64 bytes from B at O. One loop, which a cold JVM compiles while it runs, and
         * rotations written out, which the interpreter would otherwise run as calls.
         */
        private void compress(byte[] b, int o, int blocks) {
            int[] w = this.w;
            int h0 = h[0], h1 = h[1], h2 = h[2], h3 = h[3], h4 = h[4], h5 = h[5], h6 = h[6], h7 = h[7];
            for (int n = 0; n < blocks; n++) {
                for (int t = 0; t < 16; t++, o += 4) {
                    w[t] = (b[o] << 24) | ((b[o + 1] & 0xff) << 16) | ((b[o + 2] & 0xff) << 8) | (b[o + 3] & 0xff);
                }
                for (int t = 16; t < 64; t++) {
                    int x = w[t - 15];
                    int y = w[t - 2];
                    w[t] = w[t - 16] + ((x >>> 7 | x << 25) ^ (x >>> 18 | x << 14) ^ (x >>> 3)) + w[t - 7]
                        + ((y >>> 17 | y << 15) ^ (y >>> 19 | y << 13) ^ (y >>> 10));
                }
                int a = h0, c1 = h1, c = h2, d = h3, e = h4, f = h5, g = h6, k = h7;
                for (int t = 0; t < 64; t++) {
                    int t1 = k + ((e >>> 6 | e << 26) ^ (e >>> 11 | e << 21) ^ (e >>> 25 | e << 7))
                        + ((e & f) ^ (~e & g)) + K[t] + w[t];
                    int t2 = ((a >>> 2 | a << 30) ^ (a >>> 13 | a << 19) ^ (a >>> 22 | a << 10))
                        + ((a & c1) ^ (a & c) ^ (c1 & c));
                    k = g;
                    g = f;
                    f = e;
                    e = d + t1;
                    d = c;
                    c = c1;
                    c1 = a;
                    a = t1 + t2;
                }
                h0 += a;
                h1 += c1;
                h2 += c;
                h3 += d;
                h4 += e;
                h5 += f;
                h6 += g;
                h7 += k;
            }
            h[0] = h0;
            h[1] = h1;
            h[2] = h2;
            h[3] = h3;
            h[4] = h4;
            h[5] = h5;
            h[6] = h6;
            h[7] = h7;
        }
    }

    /** What /proc/self/mounts tells of a folder's mount, on Linux; elsewhere nothing. */
    static final class Mounts {
        private Mounts() {}

        static boolean noexec(Path path) {
            return options(path).contains("noexec");
        }

        static boolean readOnly(Path path) {
            return options(path).contains("ro");
        }

        static String mountPoint(Path path) {
            String[] mount = mountOf(path);
            return mount == null ? "?" : mount[0];
        }

        static List<String> options(Path path) {
            String[] mount = mountOf(path);
            List<String> options = new ArrayList<String>();
            if (mount != null) Collections.addAll(options, mount[1].split(","));
            return options;
        }

        /** The mount point and options of the mount holding PATH (its longest mount point), or null. */
        static String[] mountOf(Path path) {
            Path mounts = Paths.get("/proc/self/mounts");
            if (!Files.isReadable(mounts)) return null;
            Path real;
            try {
                real = path.toRealPath();
            } catch (IOException e) {
                real = path.toAbsolutePath().normalize();
            }
            String[] best = null;
            try (BufferedReader lines = Files.newBufferedReader(mounts, StandardCharsets.UTF_8)) {
                for (String line; (line = lines.readLine()) != null;) {
                    String[] fields = line.split(" ");
                    if (fields.length < 4) continue;
                    String point = unescape(fields[1]);
                    if (real.startsWith(Paths.get(point)) && (best == null || point.length() >= best[0].length())) {
                        best = new String[] {point, fields[3]};
                    }
                }
            } catch (IOException | RuntimeException e) {
                return null;
            }
            return best;
        }

        /** A field of the mounts table, whose spaces, tabs and backslashes are written in octal. */
        static String unescape(String field) {
            Matcher octal = Pattern.compile("\\\\([0-7]{3})").matcher(field);
            StringBuffer text = new StringBuffer();
            while (octal.find()) {
                octal.appendReplacement(text, Matcher.quoteReplacement(String.valueOf((char) Integer.parseInt(octal.group(1), 8))));
            }
            return octal.appendTail(text).toString();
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
