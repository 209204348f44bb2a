// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** Fixed lists for the tables of cases, as List.of of later JDKs gives them (the tests run on Java 8). */
final class Lists {
    private Lists() {}

    @SafeVarargs
    static <T> List<T> of(T... items) {
        List<T> list = new ArrayList<>(items.length);
        for (T item : items) list.add(item);
        return Collections.unmodifiableList(list);
    }
}
