// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk.example;

// DOC begin
import com.morvex.open.dlsdk.client.*;
import com.morvex.open.dlsdk.testkit.Call;
import com.morvex.open.dlsdk.testkit.InMemoryEngine;
// DOC end

/**
 * The plain example of docs/java-layer.md, "Testing code that uses the layer", run as a program of its own
 * by the test jvm_testkit_plain_example; the lines between the DOC markers are its block, which the test
 * java_testing_doc_examples compares with it.
 */
final class TestingDocPlainExample {
    private TestingDocPlainExample() {}

    // DOC begin
    public static void main(String[] args) {
        // A listener tested with a value alone: no engine at all.
        StringBuilder shown = new StringBuilder();
        TaskListener bar = (task, s) -> shown.append(100 * s.downloadedSize() / s.totalSize()).append('%');
        bar.onStatus(null, TaskStatus.of(0, 1, 4096, 1024, 0, 0));
        check(shown.toString().equals("25%"), shown);

        // A refused login, on the test kit's engine.
        InMemoryEngine fake = new InMemoryEngine().refuseLogin(401);
        try (Engine engine = fake.open()) {
            engine.login("user:secret");
            check(false, "logged in");
        } catch (EngineException e) {
            check(e.code() == 401 && e.call().equals("login"), e);
        }
        check(fake.calls(Call.LOGIN).size() == 1, fake.calls());
        System.out.println("passed");
    }

    static void check(boolean passed, Object what) {
        if (!passed) throw new AssertionError(what);
    }
    // DOC end
}
