// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).

import com.morvex.open.dlsdk.StringHolder;
import com.morvex.open.dlsdk.TrovDownloadAPI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;

/**
 * One call through the class path Maven resolved: the engine's version text, with no library on
 * java.library.path, against the stand-in engine. Prints where the library was mapped from.
 */
public final class ResolvedCall {
    public static void main(String[] args) throws Exception {
        StringHolder version = new StringHolder();
        int rc = TrovDownloadAPI.version(version);
        if (rc != TrovDownloadAPI.OK || !"pelorn-standin 1.0.0".equals(version.value)) {
            throw new AssertionError("version: rc " + rc + ", text " + version.value);
        }
        String library = null;
        for (String line : Files.readAllLines(Paths.get("/proc/self/maps"), StandardCharsets.UTF_8)) {
            if (line.endsWith("/libjni_pelorn.so")) {
                library = line.substring(line.indexOf('/'));
            }
        }
        if (library == null) {
            throw new AssertionError("libjni_pelorn.so is not mapped");
        }
        System.out.println("version through the resolved class path: " + version.value + ", library " + library);
    }
}
