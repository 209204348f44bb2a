// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.bench;

import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.IntHolder;
import com.morvex.open.dlsdk.TaskState;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.TaskListener;
import com.morvex.open.dlsdk.client.TaskWatch;
import java.lang.management.ManagementFactory;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.locks.LockSupport;

/**
 * What the client layer's watching costs, against the no-op engine, beside the raw calls it makes:
 *
 * <ul>
 *   <li>the engine handle's open and close against init and uninit (the two wrapped calls the per-call
 *       figures cannot time beside an open handle);
 *   <li>1,000 tasks watched at 10 rounds a second: the processor time of the poller's thread and of the
 *       whole process, against a thread of our own making the same raw calls on the same schedule, waiting
 *       the same way (per round one getFinishedTask and one getTaskState per task);
 *   <li>what the poller's thread allocates per round with 1,000 watched tasks and with one, their states
 *       never changing (the no-op engine answers the same state every time): the difference, over 999,
 *       is what a watched task whose state did not change allocates in a round.
 * </ul>
 *
 * <p>The phases (raw, layer with 1,000 tasks, layer with one) alternate, so slow drift of the machine
 * falls on all alike; each is measured for {@code SECONDS} after a second of settling. A round's figures
 * are the phase's divided by its wall time over the interval. Run with the JVM's default heap (run.sh
 * does): a pre-touched heap of gigabytes makes every wake-up of a sleeping thread dearer on this machine,
 * which would hide the layer's own cost. Prints markdown.
 *
 * <p>Through the surrogate ({@link SurrogateRoute}) the process's processor time includes the host's,
 * which spins for its turn as the caller does, and the host's share is shown apart.
 *
 * <p>{@code WatchCost [SECONDS [ROUNDS]]}: default 10 s per phase, 3 rounds of the three phases.
 */
public final class WatchCost {
    static final int TASKS = 1000;
    static final Duration INTERVAL = Duration.ofMillis(100);
    /** Task ids no list of the no-op engine holds, so that no watched task ever finishes. */
    static final long FIRST_ID = 0x100000;
    static final long SETTLE_MS = 1000;
    static final int LIFECYCLE_WARM_BATCHES = 10;
    static final int LIFECYCLE_BATCHES = 31;
    static final int LIFECYCLE_CALLS = 20_000;

    private static final com.sun.management.ThreadMXBean THREADS =
        (com.sun.management.ThreadMXBean) ManagementFactory.getThreadMXBean();
    private static final TaskListener NO_OP = (task, status) -> { };

    /**
     * One measured phase: its thread's CPU and allocation, the process's CPU (with the surrogate's host's),
     * the host's alone, the wall time.
     */
    static final class Phase {
        final String what;
        final long threadCpu;
        final long allocated;
        final long processCpu;
        final long hostCpu;
        final long wall;

        Phase(String what, long threadCpu, long allocated, long processCpu, long hostCpu, long wall) {
            this.what = what;
            this.threadCpu = threadCpu;
            this.allocated = allocated;
            this.processCpu = processCpu;
            this.hostCpu = hostCpu;
            this.wall = wall;
        }

        double rounds() {
            return (double) wall / INTERVAL.toNanos();
        }
    }

    private WatchCost() {}

    public static void main(String[] args) throws Exception {
        SurrogateRoute.loadFirst();
        long seconds = args.length > 0 ? Long.parseLong(args[0]) : 10;
        int rounds = args.length > 1 ? Integer.parseInt(args[1]) : 3;
        InitParam init = new Fixture().init;
        System.out.println("- JVM: " + System.getProperty("java.vm.name") + " " + Runtime.version());
        System.out.println("- engine: " + SurrogateRoute.describe());
        System.out.println("- load average at the start: " + Bench.loadAverage());

        lifecycle(init);

        List<Phase> raw = new ArrayList<>();
        List<Phase> many = new ArrayList<>();
        List<Phase> one = new ArrayList<>();
        try (Engine engine = Engine.open(init, INTERVAL)) {
            List<Task> tasks = new ArrayList<>();
            for (int i = 0; i < TASKS; i++) tasks.add(engine.task(FIRST_ID + i));
            // Warm-up: every phase once, not kept.
            rawPhase(seconds / 2);
            layerPhase(tasks, seconds / 2);
            for (int r = 0; r < rounds; r++) {
                raw.add(rawPhase(seconds));
                many.add(layerPhase(tasks, seconds));
                one.add(layerPhase(tasks.subList(0, 1), seconds));
                System.err.printf("round %d/%d, load %s%n", r + 1, rounds, Bench.loadAverage());
            }
        }
        System.out.println("- load average at the end: " + Bench.loadAverage());
        report(raw, many, one);
    }

    // --- open and close -----------------------------------------------------------------------------

    /** Engine.open(...).close() against init() and uninit(), in alternating batches; CPU ns per pair. */
    static void lifecycle(InitParam init) {
        List<Double> layer = new ArrayList<>();
        List<Double> raw = new ArrayList<>();
        for (int b = 0; b < LIFECYCLE_WARM_BATCHES + LIFECYCLE_BATCHES; b++) {
            boolean keep = b >= LIFECYCLE_WARM_BATCHES;
            long c0 = Clock.cpuNanos();
            int acc = 0;
            for (int i = 0; i < LIFECYCLE_CALLS; i++) {
                try (Engine e = Engine.open(init)) {
                    acc += e.isOpen() ? 1 : 0;
                }
            }
            long c1 = Clock.cpuNanos();
            for (int i = 0; i < LIFECYCLE_CALLS; i++) acc += TrovDownloadAPI.init(init) + TrovDownloadAPI.uninit();
            long c2 = Clock.cpuNanos();
            Harness.sink += acc;
            if (keep) {
                layer.add((double) (c1 - c0) / LIFECYCLE_CALLS);
                raw.add((double) (c2 - c1) / LIFECYCLE_CALLS);
            }
        }
        List<Double> ratios = new ArrayList<>();
        for (int i = 0; i < layer.size(); i++) ratios.add(layer.get(i) / raw.get(i));
        double[] r = Bench.stats(ratios);
        System.out.println();
        System.out.printf("Process CPU time per pair, median of %d alternating batches of %d pairs (min–max of the"
                          + " ratios):%n%n", LIFECYCLE_BATCHES, LIFECYCLE_CALLS);
        System.out.println("| wrapped call | raw calls it makes | raw, CPU ns | layer, CPU ns | layer / raw |");
        System.out.println("|---|---|---|---|---|");
        System.out.printf(Locale.ROOT, "| Engine.open(init).close() | init, uninit | %s | %s | %s |%n",
                          Bench.ns(Harness.median(raw)), Bench.ns(Harness.median(layer)), Bench.spread(r, true));
    }

    // --- watching ---------------------------------------------------------------------------------------

    /**
     * The raw calls of a poller's round, on a thread of our own that waits as the layer's poller does (a
     * round every interval from the start of the last, parked in between): the finished list into an array
     * of 16 (the no-op engine has two ids), then each task's state into one reused record.
     */
    static Phase rawPhase(long seconds) throws InterruptedException {
        AtomicBoolean stop = new AtomicBoolean();
        Thread poller = new Thread(() -> {
            TaskState state = new TaskState();
            long[] ids = new long[16];
            IntHolder count = new IntHolder();
            while (!stop.get()) {
                long start = System.nanoTime();
                int acc = TrovDownloadAPI.getFinishedTask(ids, count);
                for (int i = 0; i < TASKS; i++) acc += TrovDownloadAPI.getTaskState(FIRST_ID + i, state);
                Harness.sink += acc;
                long next = start + INTERVAL.toNanos();
                for (long wait = next - System.nanoTime(); wait > 0 && !stop.get(); wait = next - System.nanoTime()) {
                    LockSupport.parkNanos(wait);
                }
            }
        }, "raw poller");
        poller.setDaemon(true);
        poller.start();
        Thread.sleep(SETTLE_MS);
        Phase p = measure("raw", poller, seconds);
        stop.set(true);
        LockSupport.unpark(poller);
        poller.join();
        return p;
    }

    /** The layer's poller watching TASKS (their listener does nothing: their states never change). */
    static Phase layerPhase(List<Task> tasks, long seconds) throws InterruptedException {
        List<Thread> before = new ArrayList<>(Thread.getAllStackTraces().keySet());
        List<TaskWatch> watches = new ArrayList<>();
        for (Task t : tasks) watches.add(t.watch(NO_OP, Runnable::run));
        Thread.sleep(SETTLE_MS);
        List<Thread> started = new ArrayList<>(Thread.getAllStackTraces().keySet());
        started.removeAll(before);
        if (started.size() != 1) throw new IllegalStateException("not one poller thread started: " + started);
        Thread poller = started.get(0);
        Phase p = measure("layer, " + tasks.size() + " tasks (" + poller.getName() + ")", poller, seconds);
        for (TaskWatch w : watches) w.cancel();
        poller.join(10_000);
        if (poller.isAlive()) throw new IllegalStateException("the poller still runs with nothing watched");
        return p;
    }

    static Phase measure(String what, Thread thread, long seconds) throws InterruptedException {
        long id = thread.getId();
        long cpu0 = THREADS.getThreadCpuTime(id);
        long alloc0 = THREADS.getThreadAllocatedBytes(id);
        long proc0 = Clock.processCpuNanos();
        long host0 = Clock.hostCpuNanos();
        long t0 = System.nanoTime();
        Thread.sleep(seconds * 1000);
        long cpu1 = THREADS.getThreadCpuTime(id);
        long alloc1 = THREADS.getThreadAllocatedBytes(id);
        long proc1 = Clock.processCpuNanos();
        long host1 = Clock.hostCpuNanos();
        long t1 = System.nanoTime();
        return new Phase(what, cpu1 - cpu0, alloc1 - alloc0, proc1 - proc0 + host1 - host0, host1 - host0, t1 - t0);
    }

    // --- report ---------------------------------------------------------------------------------------

    private static final String HEADER = "| phase | thread CPU per round, µs | process CPU per round, µs"
            + (SurrogateRoute.ON ? " (with the host's)" : "") + " | thread allocation per round, bytes |"
            + (SurrogateRoute.ON ? " of the process's, the host's, µs |" : "");
    private static final String RULE = "|---|---|---|---|" + (SurrogateRoute.ON ? "---|" : "");

    static void report(List<Phase> raw, List<Phase> many, List<Phase> one) {
        System.out.println();
        System.out.printf(Locale.ROOT, "%d tasks watched, a round every %d ms; per phase (%d of each), per round"
                                       + " (wall time / interval):%n%n", TASKS, INTERVAL.toMillis(), raw.size());
        System.out.println(HEADER);
        System.out.println(RULE);
        for (List<Phase> ps : List.of(raw, many, one)) {
            for (Phase p : ps) {
                System.out.printf(Locale.ROOT, "| %s | %.1f | %.1f | %.0f |%s%n", p.what, p.threadCpu / p.rounds() / 1e3,
                                  p.processCpu / p.rounds() / 1e3, p.allocated / p.rounds(),
                                  SurrogateRoute.ON ? String.format(Locale.ROOT, " %.1f |", p.hostCpu / p.rounds() / 1e3) : "");
            }
        }
        System.out.println();
        System.out.println("Median (min–max) of the phases:");
        System.out.println();
        System.out.println(HEADER);
        System.out.println(RULE);
        String[] names = {"raw calls, " + TASKS + " tasks", "layer, " + TASKS + " watched tasks", "layer, 1 watched task"};
        List<List<Phase>> all = List.of(raw, many, one);
        for (int i = 0; i < all.size(); i++) {
            List<Double> cpu = new ArrayList<>();
            List<Double> process = new ArrayList<>();
            List<Double> allocated = new ArrayList<>();
            List<Double> host = new ArrayList<>();
            for (Phase p : all.get(i)) {
                cpu.add(p.threadCpu / p.rounds() / 1e3);
                process.add(p.processCpu / p.rounds() / 1e3);
                allocated.add(p.allocated / p.rounds());
                host.add(p.hostCpu / p.rounds() / 1e3);
            }
            System.out.printf(Locale.ROOT, "| %s | %s | %s | %s |%s%n", names[i], Bench.spread(Bench.stats(cpu), false),
                              Bench.spread(Bench.stats(process), false), Bench.spread(Bench.stats(allocated), false),
                              SurrogateRoute.ON ? " " + Bench.spread(Bench.stats(host), false) + " |" : "");
        }
        List<Double> threadRatio = new ArrayList<>();
        List<Double> processRatio = new ArrayList<>();
        List<Double> perTask = new ArrayList<>();
        for (int i = 0; i < raw.size(); i++) {
            Phase r = raw.get(i);
            Phase m = many.get(i);
            Phase o = one.get(i);
            threadRatio.add((m.threadCpu / m.rounds()) / (r.threadCpu / r.rounds()));
            processRatio.add((m.processCpu / m.rounds()) / (r.processCpu / r.rounds()));
            perTask.add((m.allocated / m.rounds() - o.allocated / o.rounds()) / (TASKS - 1));
        }
        System.out.println();
        System.out.println("| figure | median (min–max over the rounds) |");
        System.out.println("|---|---|");
        System.out.println("| poller thread CPU, layer / raw | " + Bench.spread(Bench.stats(threadRatio), true) + " |");
        System.out.println("| process CPU, layer / raw | " + Bench.spread(Bench.stats(processRatio), true) + " |");
        double[] t = Bench.stats(perTask);
        System.out.printf(Locale.ROOT, "| bytes a watched task whose state did not change allocates per round | %.2f (%.2f–%.2f) |%n",
                          t[0], t[1], t[2]);
    }
}
