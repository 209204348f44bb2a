// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.lang.management.CompilationMXBean;
import java.lang.management.ManagementFactory;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Random;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * One fork: measures figures (one method by one contender) in this JVM and prints one line per
 * result on standard output, for {@link Bench} to collect.
 *
 * <pre>
 *   calls   for each figure: warm up until the JIT settles, then timed batches in rounds, every figure
 *           once per round in a shuffled order; prints the median wall and CPU time per call
 *   threads for a few figures: throughput of one thread, then of two threads at once, in rounds
 *   spin    one figure for a profiler, over and over for as many seconds as the fork number says
 *   check   only the check that every contender leaves the same answers as ours
 * </pre>
 */
public final class Harness {
    /** Every result the loops return ends here, so no call can be dropped. */
    static volatile int sink;

    private static final CompilationMXBean JIT = ManagementFactory.getCompilationMXBean();

    private final Settings s;
    private final int fork;

    record Settings(double batchMs, int minWarm, int maxWarm, int rounds, double threadMs, int threadRounds) {
        static Settings of(boolean quick) {
            return quick ? new Settings(2, 6, 60, 4, 40, 3) : new Settings(10, 20, 300, 16, 200, 12);
        }
    }

    private Harness(Settings s, int fork) {
        this.s = s;
        this.fork = fork;
    }

    /** A method by a contender: its op(s), a loop of its own, and what was measured. */
    private static final class Figure {
        final Row row;
        final Contender contender;
        final Op[] ops;
        final Runner runner;
        int n = 1000;
        final List<Double> wall = new ArrayList<>();
        final List<Double> cpu = new ArrayList<>();
        int warmBatches;

        Figure(Row row, Contender contender, int threads) throws ReflectiveOperationException, IOException {
            this.row = row;
            this.contender = contender;
            ops = new Op[threads];
            for (int i = 0; i < threads; i++) ops[i] = contender.op(row, new Fixture());
            runner = freshLoop();
        }

        String key() {
            return row.label + "\t" + contender.name();
        }
    }

    // --- the loop, one copy per figure -------------------------------------------------------------

    private static byte[] loopBytes;

    /** A new copy of {@link Loop}, defined by a class loader of its own, so its profile is its own. */
    static Runner freshLoop() throws ReflectiveOperationException, IOException {
        if (loopBytes == null) {
            try (InputStream in = Harness.class.getResourceAsStream("Loop.class")) {
                ByteArrayOutputStream out = new ByteArrayOutputStream();
                in.transferTo(out);
                loopBytes = out.toByteArray();
            }
        }
        String name = Loop.class.getName();
        ClassLoader loader = new ClassLoader(Harness.class.getClassLoader()) {
            @Override
            protected Class<?> loadClass(String n, boolean resolve) throws ClassNotFoundException {
                if (!n.equals(name)) return super.loadClass(n, resolve);
                synchronized (getClassLoadingLock(n)) {
                    Class<?> c = findLoadedClass(n);
                    return c != null ? c : defineClass(n, loopBytes, 0, loopBytes.length);
                }
            }
        };
        return (Runner) loader.loadClass(name).getDeclaredConstructor().newInstance();
    }

    // --- contenders -----------------------------------------------------------------------------------

    /** Every contender this JVM can run, ours first. A contender that cannot load is reported and left out. */
    static List<Contender> contenders() {
        if (SurrogateRoute.ON) {
            // The floors and the user bindings call the no-op engine in this process.
            System.out.println("note\tsurrogate\tours and the layer only: the others call the engine in process");
            return new ArrayList<>(List.of(JniContenders.OURS, new LayerContender()));
        }
        List<Contender> all = new ArrayList<>(List.of(JniContenders.OURS, JniContenders.EMPTY, JniContenders.CONTRACT));
        all.add(new LayerContender());
        addIfLoads(all, "jna", () -> new JnaContender());
        addIfLoads(all, "jnr", () -> new JnrContender());
        if (Runtime.version().feature() >= 22) {
            for (boolean critical : new boolean[] {false, true}) {
                addIfLoads(all, critical ? "ffm-critical" : "ffm", () -> (Contender) Class
                        .forName("com.morvex.open.dlsdk.bench.FfmContender")
                        .getConstructor(boolean.class).newInstance(critical));
            }
        } else {
            System.out.println("note\tffm\tskipped: Java " + Runtime.version().feature() + " has no Foreign Function API");
        }
        return all;
    }

    interface Maker {
        Contender make() throws Exception;
    }

    private static void addIfLoads(List<Contender> all, String name, Maker maker) {
        try {
            Contender c = maker.make();
            c.op(Row.UNINIT, new Fixture()).call();  // binds the library now
            all.add(c);
        } catch (Throwable t) {
            System.out.println("note\t" + name + "\tnot available: " + t);
        }
    }

    /** Every contender must leave the same answers in the same objects as ours (the empty floor aside). */
    static void check(List<Contender> contenders, List<Row> rows) {
        for (Row row : rows) {
            Fixture ours = new Fixture();
            int rcOurs = JniContenders.OURS.op(row, ours).call();
            for (Contender c : contenders) {
                if (c == JniContenders.OURS || c == JniContenders.EMPTY || !c.answersLikeOurs() || !c.covers(row)) continue;
                Fixture f = new Fixture();
                int rc = c.op(row, f).call();
                if (rc != rcOurs || !f.describe().equals(ours.describe())) {
                    System.out.println("mismatch\t" + row.label + "\t" + c.name() + "\trc " + rc + " " + f.describe()
                            + " / ours: rc " + rcOurs + " " + ours.describe());
                }
            }
        }
    }

    // --- per-call figures -----------------------------------------------------------------------------

    /** One batch; returns its wall time per call. */
    private double batch(Figure f, boolean keep) {
        long c0 = Clock.cpuNanos();
        long t0 = System.nanoTime();
        sink += f.runner.run(f.ops[0], f.n);
        long t1 = System.nanoTime();
        long c1 = Clock.cpuNanos();
        double wall = (double) (t1 - t0) / f.n;
        if (keep) {
            f.wall.add(wall);
            f.cpu.add((double) (c1 - c0) / f.n);
        } else {
            // Aim the next batch at the batch time.
            f.n = (int) Math.max(1, Math.min(50_000_000, s.batchMs * 1e6 / Math.max(wall, 0.1)));
        }
        return wall;
    }

    /**
     * Batches until the JIT has settled: it finished no compilation during the last three batches, and
     * their times per call agree within 5%.
     */
    private void warmUp(Figure f) {
        long lastJit = JIT.getTotalCompilationTime();
        int quiet = 0;
        double[] last = new double[3];
        int i = 0;
        while (i < s.maxWarm && (i < s.minWarm || quiet < 3 || spread(last) > 0.05)) {
            last[i % 3] = batch(f, false);
            long jit = JIT.getTotalCompilationTime();
            quiet = jit == lastJit ? quiet + 1 : 0;
            lastJit = jit;
            i++;
        }
        f.warmBatches = i;
    }

    private static double spread(double[] v) {
        double min = Math.min(v[0], Math.min(v[1], v[2]));
        double max = Math.max(v[0], Math.max(v[1], v[2]));
        return min > 0 ? (max - min) / min : 1;
    }

    private void calls(List<Contender> contenders, List<Row> rows) throws Exception {
        List<Figure> figures = new ArrayList<>();
        for (Row row : rows) {
            for (Contender c : contenders) if (c.covers(row)) figures.add(new Figure(row, c, 1));
        }
        for (Figure f : figures) warmUp(f);
        Random random = new Random(1000L + fork);
        // The first round runs everything once more after the others' warm-up and is not kept.
        for (int round = 0; round <= s.rounds; round++) {
            Collections.shuffle(figures, random);
            for (Figure f : figures) batch(f, round > 0);
        }
        for (Figure f : figures) {
            System.out.printf("calls\t%s\t%.3f\t%.3f\t%d\t%d\t%d%n", f.key(), median(f.wall), median(f.cpu),
                    f.wall.size(), f.n, f.warmBatches);
        }
    }

    // --- throughput of one and two threads ------------------------------------------------------------

    /** Calls per second of `threads` threads running the figure at once, and the process CPU per call. */
    private double[] throughput(Figure f, int threads) throws InterruptedException {
        CountDownLatch ready = new CountDownLatch(threads);
        CountDownLatch go = new CountDownLatch(1);
        double[] rate = new double[threads];
        long[] calls = new long[threads];
        AtomicBoolean stop = new AtomicBoolean();
        int n = Math.max(1, f.n / 10);  // about a millisecond, so the stop is prompt
        Thread[] workers = new Thread[threads];
        for (int k = 0; k < threads; k++) {
            final int i = k;
            workers[k] = new Thread(() -> {
                ready.countDown();
                try {
                    go.await();
                } catch (InterruptedException e) {
                    return;
                }
                long t0 = System.nanoTime();
                long done = 0;
                int acc = 0;
                while (!stop.get()) {
                    acc += f.runner.run(f.ops[i], n);
                    done += n;
                }
                long t1 = System.nanoTime();
                sink += acc;
                calls[i] = done;
                rate[i] = done * 1e9 / (t1 - t0);
            });
            workers[k].start();
        }
        ready.await();
        long busy0 = machineBusyNanos();
        long c0 = Clock.cpuNanos();
        go.countDown();
        Thread.sleep((long) s.threadMs);
        stop.set(true);
        for (Thread w : workers) w.join();
        long c1 = Clock.cpuNanos();
        long busy1 = machineBusyNanos();
        // What other processes used of the machine meanwhile, in nanoseconds of one CPU.
        double others = Math.max(0, (busy1 - busy0) - (c1 - c0));
        return new double[] {Arrays.stream(rate).sum(), (double) (c1 - c0) / Arrays.stream(calls).sum(), others};
    }

    /**
     * CPU time the whole machine spent busy (all processes, all CPUs) since boot, from /proc/stat, in
     * nanoseconds; its unit is a clock tick (10 ms). 0 where there is no /proc/stat.
     */
    static long machineBusyNanos() {
        try {
            String[] f = Files.readAllLines(Path.of("/proc/stat")).get(0).trim().split("\\s+");
            // cpu user nice system idle iowait irq softirq steal ...
            long ticks = 0;
            for (int i : new int[] {1, 2, 3, 6, 7, 8}) ticks += Long.parseLong(f[i]);
            return ticks * 10_000_000L;
        } catch (IOException | RuntimeException e) {
            return 0;
        }
    }

    private void threads(List<Contender> contenders, List<Row> rows) throws Exception {
        List<Figure> figures = new ArrayList<>();
        for (Row row : rows) {
            for (Contender c : contenders) if (c.covers(row)) figures.add(new Figure(row, c, 2));
        }
        for (Figure f : figures) {
            warmUp(f);
            Op first = f.ops[0];
            f.ops[0] = f.ops[1];
            warmUp(f);  // the second op too (same class, its own objects)
            f.ops[1] = f.ops[0];
            f.ops[0] = first;
        }
        Random random = new Random(2000L + fork);
        for (int round = 0; round <= s.threadRounds; round++) {
            Collections.shuffle(figures, random);
            for (Figure f : figures) {
                double[] one = throughput(f, 1);
                double[] two = throughput(f, 2);
                if (round == 0) continue;
                // A round in which other processes took more than a quarter of a CPU is marked disturbed.
                boolean disturbed = Math.max(one[2], two[2]) > 0.25 * s.threadMs * 1e6;
                System.out.printf("threads\t%s\t%.1f\t%.1f\t%.3f\t%.3f\t%d\t%.0f%n", f.key(), one[0], two[0], one[1],
                        two[1], disturbed ? 1 : 0, Math.max(one[2], two[2]) / 1e6);
            }
        }
    }

    /** For a profiler: the first row by the first contender, over and over for as many seconds as the fork number. */
    private void spin(List<Contender> contenders, List<Row> rows) throws Exception {
        Figure f = new Figure(rows.get(0), contenders.get(0), 1);
        warmUp(f);
        long end = System.nanoTime() + fork * 1_000_000_000L;
        long calls = 0;
        while (System.nanoTime() < end) {
            batch(f, true);
            calls += f.n;
        }
        System.out.printf("spin\t%s\t%.1f ns/call (cpu), %d calls%n", f.key(), median(f.cpu), calls);
    }

    static double median(List<Double> values) {
        double[] v = values.stream().mapToDouble(Double::doubleValue).sorted().toArray();
        int m = v.length / 2;
        return v.length % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
    }

    /**
     * Arguments: calls|threads|spin|check, fork number, quick (true|false), rows (comma-separated labels or enum
     * names, or "all"), contenders (comma-separated names, or "all").
     */
    public static void main(String[] args) throws Exception {
        SurrogateRoute.loadFirst();
        String mode = args[0];
        int fork = Integer.parseInt(args[1]);
        Harness h = new Harness(Settings.of(Boolean.parseBoolean(args[2])), fork);
        List<Row> rows = new ArrayList<>();
        if (args[3].equals("all")) {
            rows.addAll(Arrays.asList(Row.values()));
        } else {
            for (String r : args[3].split(",")) rows.add(Row.byLabel(r));
        }
        List<Contender> contenders = contenders();
        if (!args[4].equals("all")) {
            List<String> wanted = Arrays.asList(args[4].split(","));
            contenders.removeIf(c -> !wanted.contains(c.name()));
        }
        check(contenders, rows);
        System.out.println("jvm\t" + System.getProperty("java.vm.name") + " " + Runtime.version());
        System.out.println("engine\t" + SurrogateRoute.describe());
        long busy0 = machineBusyNanos();
        long cpu0 = Clock.cpuNanos();
        long wall0 = System.nanoTime();
        if (mode.equals("check")) {
            System.out.println("checked\t" + contenders.size() + " contenders, " + rows.size() + " rows");
        } else if (mode.equals("calls")) {
            h.calls(contenders, rows);
        } else if (mode.equals("spin")) {
            h.spin(contenders, rows);
        } else {
            h.threads(contenders, rows);
        }
        // What other processes used of the machine while this fork measured, in CPUs (1.0 = one busy CPU).
        double others = Math.max(0, (machineBusyNanos() - busy0) - (Clock.cpuNanos() - cpu0));
        System.out.printf("others\t%.3f%n", others / (System.nanoTime() - wall0));
        System.out.println("sink\t" + sink);
    }
}
