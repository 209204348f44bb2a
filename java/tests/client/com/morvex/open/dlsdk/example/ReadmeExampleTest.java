// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.example;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

// README begin
import com.morvex.open.dlsdk.InitParam;
import com.morvex.open.dlsdk.client.*;
import java.time.Duration;
// README end

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import org.junit.jupiter.api.Test;

/**
 * The README's first example, run as it stands against the simulated engine, whose clock runs by itself
 * (a download takes it a few seconds). The lines between the README markers are the README's block,
 * which the test java_layer_readme_example compares with it.
 */
class ReadmeExampleTest {
    static void example() throws Exception {
        // README begin
        try (Engine engine = Engine.open(new InitParam("com.example.app", "1.0.0", "/opt/app/pelorn.cfg", 0))) {
            Task task = engine.createTask("/data", "a.bin", "https://example.com/a.bin");
            task.start();
            TaskStatus done = task.watch((t, s) ->
                    System.out.printf("\r%3d%%", s.totalSize() == 0 ? 0 : 100 * s.downloadedSize() / s.totalSize()))
                .await(Duration.ofMinutes(10));
            System.out.println("\ndone: " + done.downloadedSize() + " bytes");
        }
        // README end
    }

    @Test
    void theReadmeExampleDownloadsWithAProgressBar() throws Exception {
        PrintStream out = System.out;
        ByteArrayOutputStream printed = new ByteArrayOutputStream();
        System.setOut(new PrintStream(printed, true, "UTF-8"));
        try {
            example();
        } finally {
            System.setOut(out);
        }
        String text = new String(printed.toByteArray(), StandardCharsets.UTF_8);
        out.println(text);
        assertTrue(text.matches("(\r[ 0-9]{2}[0-9]%)+\ndone: [1-9][0-9]* bytes\\R"), text);
        int before = -1;
        for (String bar : text.substring(1, text.indexOf('\n')).split("\r")) {
            int percent = Integer.parseInt(bar.replace("%", "").trim());
            assertTrue(percent >= before, "the bar went back: " + text);
            before = percent;
        }
        assertEquals(100, before, "where the bar ends: " + text);
    }
}
