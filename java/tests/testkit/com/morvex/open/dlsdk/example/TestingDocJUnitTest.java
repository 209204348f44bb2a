// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.example;

// DOC begin
import static org.junit.jupiter.api.Assertions.*;

import com.morvex.open.dlsdk.client.*;
import com.morvex.open.dlsdk.testkit.InMemoryEngine;
import java.time.Duration;
import java.util.*;
import java.util.function.IntConsumer;
import org.junit.jupiter.api.Test;
// DOC end

/**
 * The JUnit 5 example of docs/java-layer.md, "Testing code that uses the layer": the lines between the
 * DOC markers are its block, which the test java_testing_doc_examples compares with it.
 */
// DOC begin
class DownloadTest {
    // The code under test: downloads one file, reports its progress, gives the engine's error or 0.
    static int download(Engine engine, String url, IntConsumer percent) throws Exception {
        Task task = engine.createTask("/data", url.substring(url.lastIndexOf('/') + 1), url);
        task.start();
        try {
            task.watch((t, s) -> percent.accept((int) (100 * s.downloadedSize() / s.totalSize())), null,
                       s -> s.stateCode() == 4).await(Duration.ofMinutes(30));
            return 0;
        } catch (TaskFailedException e) {
            return e.status().taskErrCode();
        }
    }

    @Test
    void progressAndFailure() throws Exception {
        InMemoryEngine fake = new InMemoryEngine();
        fake.failTask("https://example.com/b.bin", 102, 10 << 20);  // fails after 10 MiB, error 102
        try (Engine engine = fake.open()) {
            engine.setDownloadSpeedLimit(100);  // KiB/s: minutes on the fake's clock, milliseconds here
            List<Integer> seen = new ArrayList<>();
            assertEquals(0, download(engine, "https://example.com/a.bin", seen::add));
            assertEquals(100, seen.get(seen.size() - 1));
            assertEquals(102, download(engine, "https://example.com/b.bin", p -> { }));
        }
        assertTrue(fake.now().toMinutes() >= 5, "simulated: " + fake.now());
    }
}
// DOC end
