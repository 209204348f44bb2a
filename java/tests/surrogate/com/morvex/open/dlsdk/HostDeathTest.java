// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.SurrogateException;
import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.TaskWatch;
import com.morvex.open.dlsdk.testing.ChildOutput;
import com.morvex.open.dlsdk.testing.FakeEngine;
import com.morvex.open.dlsdk.testing.ProcessFacts;
import java.io.IOException;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.time.Duration;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.function.Consumer;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;

/**
 * The host killed (kill -9, TerminateProcess) while the layer watches tasks through the surrogate: the
 * watch ends with the surrogate's code, every later call from any thread returns it at once (asserted
 * on outcomes: each call ends, well within a bound no passing run comes near), closing the engine
 * closes it, and opening it again starts a new host. Runs in the suite's own JVM, which drives the
 * 32-bit stand-in engine through the surrogate.
 */
class HostDeathTest {
    /** A bound on each call and on the watch's end that no passing run comes near. */
    static final long BOUND_SECONDS = 30;
    static final String HOST = "jni_pelorn-host";
    static final InitParam INIT = new InitParam("com.example.test", "1.0", "/nonexistent/pelorn.cfg", 0);

    @Test
    void killingTheHostDuringAWatchEndsEveryCallWithTheSurrogatesCode() throws Exception {
        Set<Long> before = hosts();
        FakeEngine.simManualClock(true);  // the downloads stay under way until the host is gone
        Engine engine = Engine.open(INIT, Duration.ofMillis(20));
        List<Task> tasks = new ArrayList<>();
        List<TaskWatch> watches = new ArrayList<>();
        CountDownLatch reported = new CountDownLatch(3);
        for (int i = 0; i < 3; i++) {
            Task task = engine.createTask("/data", "t" + i + ".bin", "https://example.com/t" + i + ".bin");
            task.start();
            tasks.add(task);
            watches.add(task.watch((t, status) -> reported.countDown()));
        }
        FakeEngine.simAdvanceMillis(100);
        assertTrue(reported.await(BOUND_SECONDS, TimeUnit.SECONDS), "the watches reported no state");
        Set<Long> started = hosts();
        started.removeAll(before);
        assertEquals(1, started.size(), "the host this engine started: " + started);

        kill(started.iterator().next());

        // The watches end with the surrogate's code; none is left waiting.
        for (TaskWatch watch : watches) {
            ExecutionException e = assertThrows(ExecutionException.class,
                                                () -> watch.completion().get(BOUND_SECONDS, TimeUnit.SECONDS));
            assertHostEnded(e.getCause());
        }
        // Every call, from threads of their own at once, returns it.
        List<Consumer<Engine>> calls = new ArrayList<>();
        calls.add(Engine::unfinishedTasks);
        calls.add(Engine::finishedTasks);
        calls.add(e -> e.setDownloadSpeedLimit(1));
        calls.add(e -> e.task(tasks.get(0).id()).status());
        calls.add(e -> e.task(tasks.get(1).id()).stop());
        calls.add(e -> e.task(tasks.get(2).id()).url());
        calls.add(e -> Engine.version());
        calls.add(e -> e.createTask("/data", "late.bin", "https://example.com/late.bin"));
        ExecutorService threads = Executors.newFixedThreadPool(calls.size());
        try {
            List<Future<Throwable>> outcomes = new ArrayList<>();
            for (Consumer<Engine> call : calls) {
                outcomes.add(threads.submit(() -> {
                    try {
                        call.accept(engine);
                        return null;
                    } catch (RuntimeException e) {
                        return e;
                    }
                }));
            }
            for (Future<Throwable> outcome : outcomes) assertHostEnded(outcome.get(BOUND_SECONDS, TimeUnit.SECONDS));
        } finally {
            threads.shutdownNow();
        }
        // Closing calls uninit, which the dead host cannot serve: the handle is closed all the same.
        assertHostEnded(assertThrows(SurrogateException.class, engine::close));
        assertFalse(engine.isOpen());

        // init starts a new host, which serves as the first did.
        Engine again = Engine.open(INIT);
        try {
            assertFalse(Engine.version().isEmpty());
            Set<Long> now = hosts();
            now.removeAll(before);
            assertEquals(1, now.size(), "the new host: " + now);
            assertNotEquals(started, now);
            assertTrue(again.unfinishedTasks().isEmpty(), "a new host starts a new engine");
        } finally {
            again.close();
        }
    }

    static void assertHostEnded(Throwable failure) {
        assertTrue(failure instanceof SurrogateException, String.valueOf(failure));
        assertEquals(SurrogateException.HOST_ENDED, ((SurrogateException) failure).code(), failure.getMessage());
        assertTrue(failure.getMessage().endsWith(SurrogateException.reason(SurrogateException.HOST_ENDED)),
                   failure.getMessage());
    }

    /** The host processes this JVM started: its descendants running the host's file. */
    static Set<Long> hosts() throws IOException, InterruptedException {
        long self = Long.parseLong(ManagementFactory.getRuntimeMXBean().getName().split("@")[0]);
        switch (ProcessFacts.OS) {
            case LINUX:
                return linuxHosts(self);
            case WINDOWS:
                return windowsHosts(self);
            default:
                throw new AssertionError("no list of processes here: " + ProcessFacts.OS);
        }
    }

    /** Windows: the children of SELF of the host's program name. */
    static Set<Long> windowsHosts(long self) throws IOException, InterruptedException {
        Process p = new ProcessBuilder("powershell", "-NoProfile", "-Command",
            "Get-CimInstance Win32_Process -Filter \"ParentProcessId=" + self + " and Name='" + HOST
                + ".exe'\" | ForEach-Object { $_.ProcessId }").redirectErrorStream(true).start();
        p.getOutputStream().close();
        Set<Long> found = new TreeSet<>();
        for (String line : new String(ChildOutput.readAll(p.getInputStream()), StandardCharsets.UTF_8).split("\\R")) {
            if (line.trim().matches("[0-9]+")) found.add(Long.parseLong(line.trim()));
        }
        p.waitFor();
        return found;
    }

    /**
     * Linux: every process's parent from /proc/<pid>/stat; the descendants of SELF whose program is the
     * host's file or (run by an emulator from the file the surrogate opened) that hold it open.
     */
    static Set<Long> linuxHosts(long self) throws IOException {
        Map<Long, Long> parents = new HashMap<>();
        try (Stream<Path> procs = Files.list(Paths.get("/proc"))) {
            procs.filter(p -> p.getFileName().toString().matches("[0-9]+")).forEach(p -> {
                try {
                    String stat = new String(Files.readAllBytes(p.resolve("stat")), StandardCharsets.UTF_8);
                    String[] fields = stat.substring(stat.lastIndexOf(')') + 2).split(" ");
                    parents.put(Long.parseLong(p.getFileName().toString()), Long.parseLong(fields[1]));
                } catch (IOException | RuntimeException e) {
                    // ended meanwhile
                }
            });
        }
        Set<Long> found = new TreeSet<>();
        for (Long pid : parents.keySet()) {
            if (!descends(pid, self, parents)) continue;
            Path proc = Paths.get("/proc", pid.toString());
            List<Path> links = new ArrayList<>();
            links.add(proc.resolve("exe"));
            try (Stream<Path> fds = Files.list(proc.resolve("fd"))) {
                fds.forEach(links::add);
            } catch (IOException | RuntimeException ended) {
                continue;
            }
            for (Path link : links) {
                try {
                    if (Files.readSymbolicLink(link).getFileName().toString().equals(HOST)) found.add(pid);
                } catch (IOException | RuntimeException e) {
                    // not a link to a file, or ended meanwhile
                }
            }
        }
        return found;
    }

    static boolean descends(long pid, long ancestor, Map<Long, Long> parents) {
        for (Long p = parents.get(pid); p != null && p > 1; p = parents.get(p)) {
            if (p == ancestor) return true;
        }
        return false;
    }

    static void kill(long pid) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>();
        if (ProcessFacts.OS == ProcessFacts.Os.WINDOWS) {
            command.add("taskkill");
            command.add("/F");
            command.add("/PID");
        } else {
            command.add("kill");
            command.add("-9");
        }
        command.add(Long.toString(pid));
        Process p = new ProcessBuilder(command).inheritIO().start();
        assertEquals(0, p.waitFor(), String.join(" ", command));
    }
}
