// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.osgi;

import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.HashMap;
import java.util.Iterator;
import java.util.List;
import java.util.Map;
import java.util.ServiceLoader;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.function.Function;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.osgi.framework.Bundle;
import org.osgi.framework.BundleContext;
import org.osgi.framework.BundleException;
import org.osgi.framework.Constants;
import org.osgi.framework.FrameworkEvent;
import org.osgi.framework.launch.Framework;
import org.osgi.framework.launch.FrameworkFactory;
import org.osgi.framework.namespace.HostNamespace;
import org.osgi.framework.namespace.PackageNamespace;
import org.osgi.framework.wiring.BundleWire;
import org.osgi.framework.wiring.BundleWiring;
import org.osgi.framework.wiring.FrameworkWiring;

/**
 * An application embedding an OSGi framework, as hosts embed one: the framework on its class path, found
 * through {@link FrameworkFactory} by {@link ServiceLoader}, and given bundles by their files.
 *
 * <p>{@code OsgiHost first|again WORK API_JAR NATIVES_JAR CONSUMER_JAR [--java-se-capability]
 * [--other-natives JAR...]} starts a framework (storage under WORK), installs the API bundle, the natives
 * fragment and the consumer bundle (which imports the API package) and starts the consumer; the natives
 * must be attached to the API bundle. Then it asks the consumer for an EngineSession:
 *
 * <ol>
 *   <li>after the install;
 *   <li>after the API bundle is updated (from the same file) and the framework refreshed: a new class
 *       loader of the API, the consumer wired to it;
 *   <li>from a second framework in this JVM, given the same bundles and the natives fragments of other
 *       platforms (--other-natives), all attached, as a host installing every platform's would, while
 *       the first runs;
 *   <li>from the first again.
 * </ol>
 *
 * <p>Each answer must be the session's "ok" from the class loader of the API bundle's wiring of the
 * moment. The host keeps each of the three class loaders, so that none is collected: the library is
 * loaded for three class loaders alive at once. The natives cache (-Djni_pelorn.cache, emptied by "first")
 * must then hold one version folder with the library and two hard links of it, -2 and -3 before its
 * extension. "first" writes the cache's files with their inode numbers to WORK/cache-files.txt; "again"
 * (a later JVM) must find the same files there afterwards: reused, none new.
 *
 * <p>{@code --java-se-capability} gives the framework the osgi.ee capability JavaSE of this JVM's
 * versions (1.0 to 1.8, 9 to this one), which Felix 4.6 offers for Java 8 and before only.
 *
 * <p>Prints each step on a line starting "osgi-host: ", framework events of type ERROR or WARNING too;
 * exits with status 1 when anything is wrong, 2 on a wrong command line.
 */
public final class OsgiHost {
    static final String API_CLASS = "com.morvex.open.dlsdk.TrovDownloadAPI";
    static final String API_PACKAGE = "com.morvex.open.dlsdk";
    static final String CONSUMER_CLASS = "com.morvex.open.dlsdk.osgi.consumer.Consumer";
    static final String LIBRARY = System.mapLibraryName("jni_pelorn");

    private final Path work;
    private final Path[] jars;
    private final List<Path> otherNatives = new ArrayList<>();
    private final Map<String, String> config = new HashMap<>();
    private final List<String> wrong = new ArrayList<>();
    /** The frameworks started and not yet stopped. */
    private final List<Framework> frameworks = new ArrayList<>();
    /** Every class loader of the API seen, kept alive. */
    private final List<ClassLoader> apiLoaders = new ArrayList<>();

    private OsgiHost(Path work, Path[] jars) {
        this.work = work;
        this.jars = jars;
    }

    public static void main(String[] args) throws Exception {
        boolean javaSe = false;
        int at = 5;
        if (args.length > at && args[at].equals("--java-se-capability")) {
            javaSe = true;
            at++;
        }
        if (args.length < 5 || !(args[0].equals("first") || args[0].equals("again"))
            || (args.length > at && !args[at].equals("--other-natives"))) {
            System.err.println("usage: OsgiHost first|again WORK API_JAR NATIVES_JAR CONSUMER_JAR [--java-se-capability]"
                               + " [--other-natives JAR...]");
            System.exit(2);
        }
        boolean first = args[0].equals("first");
        OsgiHost host = new OsgiHost(Paths.get(args[1]).toAbsolutePath(),
                                     new Path[] {Paths.get(args[2]), Paths.get(args[3]), Paths.get(args[4])});
        if (javaSe) host.config.put(Constants.FRAMEWORK_SYSTEMCAPABILITIES_EXTRA, javaSeCapability());
        for (int i = at + 1; i < args.length; i++) host.otherNatives.add(Paths.get(args[i]));
        Path cache = Paths.get(System.getProperty("jni_pelorn.cache", "")).toAbsolutePath();
        if (first) {
            delete(host.work);
            delete(cache);
        }
        try {
            Files.createDirectories(host.work);
            host.run();
            host.checkCache(cache, first);
        } catch (Exception | LinkageError e) {
            e.printStackTrace(System.out);
            host.wrong.add("failed: " + e);
        } finally {
            host.stopAll();
        }
        for (String w : host.wrong) say("WRONG: " + w);
        System.exit(host.wrong.isEmpty() ? 0 : 1);
    }

    /** The steps of the class comment, the frameworks stopped at the end. */
    private void run() throws Exception {
        FrameworkFactory factory = frameworkFactory();
        Framework a = start(factory, "a");
        Bundle[] inA = install(a, Collections.emptyList());
        ClassLoader installed = ask(inA, "/a-installed");

        say("updating the API bundle of framework a and refreshing it");
        try (InputStream in = Files.newInputStream(jars[0])) {
            inA[0].update(in);
        }
        refresh(a, inA[0]);
        ClassLoader refreshed = ask(inA, "/a-refreshed");
        if (refreshed == installed) wrong.add("the refresh left the API bundle its class loader");

        Framework b = start(factory, "b");
        Bundle[] inB = install(b, otherNatives);
        ClassLoader second = ask(inB, "/b");
        if (second == refreshed || second == installed) wrong.add("the second framework's API has a class loader of the first");
        if (ask(inA, "/a-beside-b") != refreshed) wrong.add("framework a's API changed its class loader");

        stopAll();
    }

    static FrameworkFactory frameworkFactory() {
        Iterator<FrameworkFactory> found = ServiceLoader.load(FrameworkFactory.class).iterator();
        if (!found.hasNext()) throw new IllegalStateException("no FrameworkFactory on the class path");
        FrameworkFactory factory = found.next();
        say("framework factory " + factory.getClass().getName());
        return factory;
    }

    private Framework start(FrameworkFactory factory, String name) throws BundleException {
        Map<String, String> c = new HashMap<>(config);
        c.put(Constants.FRAMEWORK_STORAGE, work.resolve("framework-" + name).toString());
        c.put(Constants.FRAMEWORK_STORAGE_CLEAN, Constants.FRAMEWORK_STORAGE_CLEAN_ONFIRSTINIT);
        Framework framework = factory.newFramework(c);
        framework.init();
        frameworks.add(framework);
        framework.getBundleContext().addFrameworkListener(event -> {
            if (event.getType() == FrameworkEvent.ERROR || event.getType() == FrameworkEvent.WARNING) {
                String what = (event.getType() == FrameworkEvent.ERROR ? "error" : "warning") + " in framework "
                              + name + " from " + event.getBundle() + ": " + event.getThrowable();
                say(what);
                synchronized (wrong) {
                    wrong.add(what);
                }
            }
        });
        framework.start();
        say("framework " + name + ": " + framework.getSymbolicName() + " " + framework.getVersion());
        return framework;
    }

    /**
     * Installs the API bundle, the natives fragment, the OTHERS (fragments too) and the consumer, and
     * starts the consumer; returns the first three. Every fragment must be attached to the API bundle.
     */
    private Bundle[] install(Framework framework, List<Path> others) throws BundleException {
        BundleContext context = framework.getBundleContext();
        List<Path> files = new ArrayList<>();
        files.add(jars[0]);
        files.add(jars[1]);
        files.addAll(others);
        files.add(jars[2]);
        List<Bundle> installed = new ArrayList<>();
        for (Path file : files) {
            Bundle bundle = context.installBundle(file.toUri().toString());
            say("installed " + bundle.getSymbolicName() + " " + bundle.getVersion());
            installed.add(bundle);
        }
        Bundle[] bundles = {installed.get(0), installed.get(1), installed.get(installed.size() - 1)};
        bundles[2].start();
        BundleWiring api = bundles[0].adapt(BundleWiring.class);
        List<Bundle> attached = api == null ? Collections.emptyList()
            : api.getProvidedWires(HostNamespace.HOST_NAMESPACE).stream().map(w -> w.getRequirer().getBundle())
                  .collect(Collectors.toList());
        for (Bundle fragment : installed.subList(1, installed.size() - 1)) {
            if (!attached.contains(fragment)) wrong.add(fragment + " is not attached to the API bundle " + bundles[0]);
        }
        return bundles;
    }

    /** The consumer's session APP; returns the API's class loader that the consumer's wiring gives it. */
    private ClassLoader ask(Bundle[] bundles, String app) throws Exception {
        @SuppressWarnings("unchecked")
        Function<String, String> consumer =
            (Function<String, String>) bundles[2].loadClass(CONSUMER_CLASS).getConstructor().newInstance();
        String text = consumer.apply(app);
        say("session " + app + ":");
        for (String line : text.split("\n")) say("    " + line);

        BundleWiring wiring = bundles[2].adapt(BundleWiring.class);
        ClassLoader api = null;
        for (BundleWire w : wiring.getRequiredWires(PackageNamespace.PACKAGE_NAMESPACE)) {
            if (API_PACKAGE.equals(w.getCapability().getAttributes().get(PackageNamespace.PACKAGE_NAMESPACE))) {
                api = w.getProviderWiring().getClassLoader();
            }
        }
        if (api == null || api != bundles[0].adapt(BundleWiring.class).getClassLoader()) {
            wrong.add(app + ": the consumer is not wired to the API bundle's wiring of the moment");
        }
        String loader = api == null ? "none" : Integer.toHexString(System.identityHashCode(api));
        if (!text.endsWith("\nsession=ok\n") || !text.contains("\nloader=" + loader + "\n")) {
            wrong.add(app + ": the session did not answer through the library from the API's class loader " + loader);
        }
        if (api != null && api.loadClass(API_CLASS).getClassLoader() != api) {
            wrong.add(app + ": the API bundle's class loader does not define " + API_CLASS);
        }
        if (api != null && !apiLoaders.contains(api)) apiLoaders.add(api);
        return api;
    }

    private void refresh(Framework framework, Bundle bundle) throws InterruptedException {
        CountDownLatch done = new CountDownLatch(1);
        framework.adapt(FrameworkWiring.class).refreshBundles(Collections.singletonList(bundle), event -> done.countDown());
        if (!done.await(60, TimeUnit.SECONDS)) wrong.add("the refresh did not end within 60 s");
    }

    /** Stops the frameworks started, the last first. */
    private void stopAll() {
        while (!frameworks.isEmpty()) {
            Framework framework = frameworks.remove(frameworks.size() - 1);
            try {
                framework.stop();
                FrameworkEvent event = framework.waitForStop(60_000);
                say("stopped " + framework.getSymbolicName() + ": event type " + event.getType());
                if (event.getType() != FrameworkEvent.STOPPED) wrong.add("a framework did not stop: event type " + event.getType());
            } catch (BundleException | InterruptedException e) {
                wrong.add("a framework did not stop: " + e);
            }
        }
    }

    /**
     * The cache's one version folder must hold the library and a hard link of it for each further class
     * loader, -2 and -3; "first" records them, "again" must find the same files.
     */
    private void checkCache(Path cache, boolean first) throws IOException {
        if (apiLoaders.size() != 3) wrong.add("the API had " + apiLoaders.size() + " class loaders, not 3");
        List<String> folders = list(cache);
        say("cache " + cache + ": " + folders);
        if (folders.size() != 1) {
            wrong.add("the cache holds " + folders.size() + " version folders, not one: " + folders);
            return;
        }
        Path dir = cache.resolve(folders.get(0));
        int dot = LIBRARY.lastIndexOf('.');
        Path library = dir.resolve(LIBRARY);
        List<String> expected = new ArrayList<>();
        expected.add(LIBRARY);
        for (int n = 2; n <= 3; n++) expected.add(LIBRARY.substring(0, dot) + "-" + n + LIBRARY.substring(dot));
        Collections.sort(expected);
        List<String> files = list(dir);
        StringBuilder listing = new StringBuilder();
        for (String file : files) {
            Path p = dir.resolve(file);
            listing.append(file).append(' ').append(Files.getAttribute(p, "unix:ino")).append('\n');
            if (!file.equals(LIBRARY) && !Files.isSameFile(p, library)) wrong.add(p + " is no hard link of " + library);
        }
        say("version folder " + dir + ":\n" + listing.toString().trim());
        if (!files.equals(expected)) wrong.add("the version folder holds " + files + ", not " + expected);
        Path record = work.resolve("cache-files.txt");
        if (first) {
            Files.write(record, listing.toString().getBytes(StandardCharsets.UTF_8));
        } else if (!new String(Files.readAllBytes(record), StandardCharsets.UTF_8).equals(listing.toString())) {
            wrong.add("the files of the version folder are not those of the first run, " + record);
        }
    }

    /** The osgi.ee capability JavaSE of the versions up to this JVM's. */
    static String javaSeCapability() {
        List<String> versions = new ArrayList<>();
        for (int v = 0; v <= 8; v++) versions.add("1." + v);
        for (int v = 9; v <= Runtime.version().feature(); v++) versions.add(String.valueOf(v));
        return "osgi.ee; osgi.ee=\"JavaSE\"; version:List<Version>=\"" + String.join(",", versions) + "\"";
    }

    static List<String> list(Path dir) throws IOException {
        if (!Files.isDirectory(dir)) return Collections.emptyList();
        try (Stream<Path> s = Files.list(dir)) {
            return s.map(p -> p.getFileName().toString()).sorted().collect(Collectors.toList());
        }
    }

    static void delete(Path dir) throws IOException {
        if (!Files.exists(dir)) return;
        try (Stream<Path> s = Files.walk(dir)) {
            for (Path p : s.sorted(Comparator.reverseOrder()).collect(Collectors.toList())) Files.delete(p);
        }
    }

    static void say(String s) {
        System.out.println("osgi-host: " + s);
    }
}
