// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
package com.morvex.open.dlsdk;

import org.junit.jupiter.api.Test;

class ApiShapeTest {
    @Test
    void declaresTheSeventeenNativesAsStaticMethods() {
        ApiSignatures.assertNativeMethods(TrovDownloadAPI.class, true);
    }

    @Test
    void dataClassesHaveTheFieldsTheNativeSideLooksUp() {
        ApiSignatures.assertDataClasses();
    }
}
