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
