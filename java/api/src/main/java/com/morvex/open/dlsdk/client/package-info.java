// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).

/**
 * An everyday layer over {@link com.morvex.open.dlsdk.TrovDownloadAPI}: an engine handle, task handles,
 * exceptions that keep the engine's code, whole task lists, and progress and completion from one shared
 * poller. It is built on the public methods of {@code TrovDownloadAPI} alone; the native library keeps no
 * state and starts no thread, and neither does this package but for the poller while a task is watched.
 *
 * <p>A download with a progress bar:
 *
 * <pre>{@code
 * try (Engine engine = Engine.open(new InitParam("com.example.app", "1.0.0", "/opt/app/pelorn.cfg", 0))) {
 *     Task task = engine.createTask("/data", "a.bin", "https://example.com/a.bin");
 *     task.start();
 *     TaskStatus done = task.watch((t, s) ->
 *             System.out.printf("\r%3d%%", s.totalSize() == 0 ? 0 : 100 * s.downloadedSize() / s.totalSize()))
 *         .await(Duration.ofMinutes(10));
 *     System.out.println("\ndone: " + done.downloadedSize() + " bytes");
 * }
 * }</pre>
 *
 * <p>Many tasks at once, listeners on an executor of the application's, failure declared from the
 * engine's own state codes (which this package never interprets), and the codes of failed calls:
 *
 * <pre>{@code
 * ExecutorService ui = Executors.newSingleThreadExecutor();
 * List<CompletableFuture<TaskStatus>> all = new ArrayList<>();
 * for (String url : urls) {
 *     Task task = engine.createTask("/data", name(url), url);
 *     task.start();
 *     all.add(task.watch(progressBar::update, ui, s -> s.stateCode() == MY_ENGINES_FAILED_STATE).completion());
 * }
 * try {
 *     engine.task(oldId).delete(true);
 * } catch (EngineException e) {
 *     log("deleting failed: " + e.call() + " returned " + e.code());
 * }
 * }</pre>
 *
 * <p><b>Threads.</b> Every call but the watching runs on the calling thread. One poller thread per engine
 * handle reads the states of the watched tasks; listeners run on the executor given for them, or on the
 * poller's thread; completions complete on the thread that runs the listener (the poller's without one).
 * A call into the engine is a JNI call: on a virtual thread it holds the carrier thread for its short
 * duration, as every native call does.
 *
 * <p><b>Tests.</b> Code built on this package is tested without the engine and the native library over
 * the test kit's engine in memory ({@code com.morvex.open:jni_pelorn-testkit}, class {@code
 * com.morvex.open.dlsdk.testkit.InMemoryEngine}), which opens an {@link Engine} over itself ({@link
 * Engine#open(EngineCalls, com.morvex.open.dlsdk.InitParam, java.time.Duration)}) on a clock the test
 * moves. {@link TaskStatus#of}, {@link Traffic#of} and {@link EngineException#of(int, String)} make the
 * values a listener or an error handler receives.
 */
package com.morvex.open.dlsdk.client;
