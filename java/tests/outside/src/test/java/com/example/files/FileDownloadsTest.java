// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.example.files;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.EngineException;
import com.morvex.open.dlsdk.testkit.Call;
import com.morvex.open.dlsdk.testkit.InMemoryEngine;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

/** FileDownloads over the test kit's engine: no native library, minutes of downloading in no time. */
class FileDownloadsTest {
    static final String A = "https://example.com/a.bin";
    static final String B = "https://example.com/b.bin";
    static final String C = "https://example.com/c.bin";

    @Test
    void threeFilesOneFailingTwice() throws Exception {
        InMemoryEngine fake = new InMemoryEngine();
        fake.failTask(B, 102, 5 << 20);  // every attempt of b.bin fails after 5 MiB, error 102
        Map<String, List<Integer>> reported = Collections.synchronizedMap(new HashMap<>());
        try (Engine engine = fake.open()) {
            FileDownloads downloads = new FileDownloads(engine, "/data",
                    (url, percent) -> reported.computeIfAbsent(url, u -> new ArrayList<>()).add(percent));

            Map<String, Integer> failed = downloads.download(Arrays.asList(A, B, C), 160);

            assertEquals(Collections.singletonMap(B, 102), failed);
            for (String url : Arrays.asList(A, C)) {
                List<Integer> percents = reported.get(url);
                assertEquals(100, percents.get(percents.size() - 1), url + ": " + percents);
                for (int i = 1; i < percents.size(); i++) {
                    int at = i;
                    assertTrue(percents.get(at) >= percents.get(at - 1), () -> url + " went back at " + at);
                }
                assertTrue(percents.size() > 50, url + " reported too seldom: " + percents.size());
            }
            List<Integer> b = reported.get(B);
            assertTrue(b.get(b.size() - 1) < 100 && b.get(b.size() - 1) > 0, "b.bin: " + b);
            assertEquals(4, fake.calls(Call.START_TASK).size(), "three starts and one more of b.bin");
        }
        Duration simulated = fake.now();
        assertTrue(simulated.compareTo(Duration.ofMinutes(8)) > 0 && simulated.compareTo(Duration.ofMinutes(15)) < 0,
                   "simulated: " + simulated);
    }

    @Test
    void aRefusedSpeedLimitIsTheEnginesCode() {
        InMemoryEngine fake = new InMemoryEngine().failNext(Call.SET_DOWNLOAD_SPEED_LIMIT, 6);
        try (Engine engine = fake.open()) {
            FileDownloads downloads = new FileDownloads(engine, "/data", (url, percent) -> { });
            EngineException e = assertThrows(EngineException.class, () -> downloads.download(Arrays.asList(A), 256));
            assertEquals(6, e.code());
            assertEquals("setDownloadSpeedLimit", e.call());
            assertEquals("jni_pelorn-testkit", engine.engineVersion().split(" ")[0]);
        }
    }
}
