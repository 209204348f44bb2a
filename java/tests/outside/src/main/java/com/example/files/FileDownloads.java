// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.example.files;

import com.morvex.open.dlsdk.client.Engine;
import com.morvex.open.dlsdk.client.Task;
import com.morvex.open.dlsdk.client.TaskFailedException;
import com.morvex.open.dlsdk.client.TaskStatus;
import com.morvex.open.dlsdk.client.TaskWatch;
import java.time.Duration;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeoutException;

/**
 * An application's class built on the layer: downloads files at once within a speed limit, tries a failed
 * one once more, reports each file's progress in percent to its UI, and tells which files failed with
 * which error code.
 */
public final class FileDownloads {
    /** Where progress goes: the application's UI. */
    public interface Progress {
        void percent(String url, int percent);
    }

    static final int STATE_FAILED = 4;  // the engine's state code of a failed task
    static final Duration GIVE_UP = Duration.ofMinutes(30);

    private final Engine engine;
    private final String folder;
    private final Progress progress;

    public FileDownloads(Engine engine, String folder, Progress progress) {
        this.engine = engine;
        this.folder = folder;
        this.progress = progress;
    }

    /**
     * Downloads the files, all at once, within {@code limitKib} KiB/s.
     *
     * @return the error code of each file that failed twice, by URL, in the order given
     */
    public Map<String, Integer> download(List<String> urls, int limitKib) throws InterruptedException, TimeoutException {
        engine.setDownloadSpeedLimit(limitKib);
        List<Task> tasks = new ArrayList<>();
        List<TaskWatch> watches = new ArrayList<>();
        for (String url : urls) {
            Task task = engine.createTask(folder, url.substring(url.lastIndexOf('/') + 1), url);
            task.start();
            tasks.add(task);
            watches.add(watch(task, url));
        }
        Map<String, Integer> failed = new LinkedHashMap<>();
        for (int i = 0; i < urls.size(); i++) {
            String url = urls.get(i);
            try {
                watches.get(i).await(GIVE_UP);
            } catch (TaskFailedException first) {
                tasks.get(i).start();  // once more
                try {
                    watch(tasks.get(i), url).await(GIVE_UP);
                } catch (TaskFailedException again) {
                    failed.put(url, again.status().taskErrCode());
                }
            }
        }
        return failed;
    }

    private TaskWatch watch(Task task, String url) {
        return task.watch((t, s) -> progress.percent(url, percent(s)), null, s -> s.stateCode() == STATE_FAILED);
    }

    private static int percent(TaskStatus s) {
        return s.totalSize() == 0 ? 0 : (int) (100 * s.downloadedSize() / s.totalSize());
    }
}
