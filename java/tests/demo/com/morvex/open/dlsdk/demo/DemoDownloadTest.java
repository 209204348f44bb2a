// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.demo;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.TaskFailedException;
import com.morvex.open.dlsdk.client.TaskStatus;
import com.morvex.open.dlsdk.testkit.InMemoryEngine;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/** The demo's download over the test kit's engine: to the end, failed, and given up. */
class DemoDownloadTest {
    static final String URL = "https://downloads.example.com/media/sample-video.mp4";
    static final Duration GIVE_UP = Duration.ofSeconds(15);

    InMemoryEngine fake;
    Engine engine;
    final List<TaskStatus> drawn = new ArrayList<>();

    @BeforeEach
    void open() {
        fake = new InMemoryEngine();
        engine = fake.open();
    }

    @AfterEach
    void close() {
        engine.close();
    }

    @Test
    void followsTheDownloadToTheEndDrawingEachState() throws Exception {
        engine.setDownloadSpeedLimit(12288);
        DemoDownload download = DemoDownload.start(engine, "/tmp/trov-demo", "sample-video.mp4", URL);
        assertTrue(download.follow((t, s) -> drawn.add(s), GIVE_UP));

        TaskStatus done = download.last();
        assertEquals(done.totalSize(), done.downloadedSize());
        assertEquals(done, drawn.get(drawn.size() - 1));
        assertTrue(drawn.size() > 10, "states drawn: " + drawn.size());
        for (int i = 1; i < drawn.size(); i++) {
            assertTrue(drawn.get(i).downloadedSize() > drawn.get(i - 1).downloadedSize(), drawn.toString());
        }
        assertEquals("sample-video.mp4", download.task().saveName());
    }

    @Test
    void aFailedTaskEndsTheDownloadWithTheEnginesState() {
        fake.failTask(URL, 102, 1 << 20);
        DemoDownload download = DemoDownload.start(engine, "/tmp/trov-demo", "sample-video.mp4", URL);
        TaskFailedException e = assertThrows(TaskFailedException.class, () -> download.follow((t, s) -> drawn.add(s), GIVE_UP));
        assertEquals(DemoDownload.STATE_FAILED, e.status().stateCode());
        assertEquals(102, e.status().taskErrCode());
        assertEquals(e.status(), drawn.get(drawn.size() - 1), "the bar drew the failed state");
    }

    @Test
    void aStalledDownloadIsGivenUpAndStopped() throws Exception {
        fake.stallTask(URL, 5 << 20);
        DemoDownload download = DemoDownload.start(engine, "/tmp/trov-demo", "sample-video.mp4", URL);
        assertFalse(download.follow((t, s) -> drawn.add(s), GIVE_UP));

        assertEquals(GIVE_UP, fake.now());
        assertEquals(5 << 20, download.last().downloadedSize());
        assertEquals(2, download.task().status().stateCode(), "stopped");
    }
}
