// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// getTaskState, getUnfinishedTask and getFinishedTask through the fake JVM.
#include <cstdint>
#include <cstring>

#include "bridge_test.h"

namespace jni_pelorn::testing {
namespace {

// --- getTaskState ---

const std::vector<fake_jni::FieldSpec> kTaskStateFields = {{"speed", "J"},       {"stateCode", "I"},
                                                           {"totalSize", "J"},   {"downloadedSize", "J"},
                                                           {"taskErrCode", "I"}, {"taskTokenErr", "I"}};

class TaskStateTest : public BridgeTest {
  protected:
    jobject MakeState(const std::vector<fake_jni::FieldSpec>& fields = kTaskStateFields) {
        jobject obj = jvm.NewObject("state", jvm.DefineClass("TaskStateClass", fields));
        for (const auto& field : fields) {
            if (field.signature == "I") jvm.SetField(obj, field.name, jint{-7});
            if (field.signature == "J") jvm.SetField(obj, field.name, jlong{-7});
        }
        return obj;
    }

    // An engine record with every field distinct: all ones, the top state code byte, large sizes.
    static trov_dl_task_state Record() {
        trov_dl_task_state record;
        std::memset(&record, 0xAB, sizeof record);  // the reserved bytes are not read
        record.speed = -1;
        record.total_size = INT64_C(1) << 40;
        record.downloaded_size = INT64_MAX;
        record.state_code = 0xFF;
        record.task_err_code = -1;
        record.task_token_err = 0x12345678;
        return record;
    }
};

TEST_F(TaskStateTest, WritesTheSixFieldsInOrderOnSuccessAndDeletesTheClass) {
    jobject state = MakeState();
    const trov_dl_task_state record = Record();
    trov_fake_set_output_state(&record);

    EXPECT_EQ(JNI_PELORN_ENTRY(getTaskState)(env, nullptr, INT64_MIN, state), 0);

    EXPECT_EQ(jvm.Log(), (Log{
                             "GetObjectClass(state)",
                             "GetFieldID(TaskStateClass,speed,J)",
                             "SetLongField(state,speed,-1)",
                             "GetFieldID(TaskStateClass,stateCode,I)",
                             "SetIntField(state,stateCode,255)",
                             "GetFieldID(TaskStateClass,totalSize,J)",
                             "SetLongField(state,totalSize,1099511627776)",
                             "GetFieldID(TaskStateClass,downloadedSize,J)",
                             "SetLongField(state,downloadedSize,9223372036854775807)",
                             "GetFieldID(TaskStateClass,taskErrCode,I)",
                             "SetIntField(state,taskErrCode,-1)",
                             "GetFieldID(TaskStateClass,taskTokenErr,I)",
                             "SetIntField(state,taskTokenErr,305419896)",
                             "DeleteLocalRef(TaskStateClass)",
                         }));
    EXPECT_EQ(trov_fake_last_task_id(TROV_FAKE_GET_TASK_STATE), INT64_MIN);
    EXPECT_EQ(trov_fake_last_area_zeroed(TROV_FAKE_GET_TASK_STATE), 1);
    EXPECT_EQ(jvm.IntField(state, "stateCode"), 255) << "zero-extended, not -1";
    EXPECT_EQ(jvm.LongField(state, "speed"), -1);
    EXPECT_THAT(jvm.LiveLocalRefs(), IsEmpty());
}

TEST_F(TaskStateTest, StateCodesAreZeroExtended) {
    jobject state = MakeState();
    trov_dl_task_state record = Record();
    for (const int code : {0x00, 0x01, 0x7F, 0x80, 0xFE}) {
        record.state_code = static_cast<uint8_t>(code);
        trov_fake_set_output_state(&record);
        EXPECT_EQ(JNI_PELORN_ENTRY(getTaskState)(env, nullptr, 1, state), 0);
        EXPECT_EQ(jvm.IntField(state, "stateCode"), code);
    }
}

TEST_F(TaskStateTest, EngineFailureLeavesTheStateEvenWhenTheEngineWroteTheRecord) {
    jobject state = MakeState();
    const trov_dl_task_state record = Record();
    trov_fake_set_output_state(&record);
    trov_fake_set_result(TROV_FAKE_GET_TASK_STATE, 1);

    EXPECT_EQ(JNI_PELORN_ENTRY(getTaskState)(env, nullptr, 5, state), 1);

    EXPECT_EQ(jvm.Log(), (Log{"GetObjectClass(state)", "DeleteLocalRef(TaskStateClass)"}));
    EXPECT_EQ(jvm.LongField(state, "speed"), -7);
    EXPECT_EQ(jvm.IntField(state, "stateCode"), -7);
}

TEST_F(TaskStateTest, NoClassStopsBeforeTheEngine) {
    jobject state = MakeState();
    jvm.FailObjectClass(state);

    EXPECT_EQ(JNI_PELORN_ENTRY(getTaskState)(env, nullptr, 5, state), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), Log{"GetObjectClass(state)"});
    EXPECT_EQ(trov_fake_call_count(TROV_FAKE_GET_TASK_STATE), 0);
    EXPECT_EQ(jvm.PendingException(), fake_jni::kOutOfMemoryError);
}

TEST_F(TaskStateTest, MissingFieldStopsTheWritesAndStillDeletesTheClass) {
    jobject state = MakeState({{"speed", "J"},
                               {"stateCode", "I"},
                               {"totalSize", "J"},
                               {"downloadedSize", "J"},
                               {"taskTokenErr", "I"}});
    const trov_dl_task_state record = Record();
    trov_fake_set_output_state(&record);

    EXPECT_EQ(JNI_PELORN_ENTRY(getTaskState)(env, nullptr, 5, state), DL_ERR_INVALID_ARGUMENT);

    const Log& log = jvm.Log();
    ASSERT_EQ(log.size(), 11u);
    EXPECT_EQ(log[8], "SetLongField(state,downloadedSize,9223372036854775807)");
    EXPECT_EQ(log[9], "GetFieldID(TaskStateClass,taskErrCode,I)");
    EXPECT_EQ(log[10], "DeleteLocalRef(TaskStateClass)");
    EXPECT_EQ(jvm.IntField(state, "taskTokenErr"), -7);
    EXPECT_EQ(jvm.PendingException(), fake_jni::kNoSuchFieldError);
}

// --- getUnfinishedTask, getFinishedTask: one procedure, two engine functions ---

struct ListEntryPoint {
    const char* name;
    trov_fake_fn fn;
    jint (*call)(JNIEnv*, jlongArray, jobject);
};

void PrintTo(const ListEntryPoint& c, std::ostream* os) { *os << c.name; }

const ListEntryPoint kListEntryPoints[] = {
    {"Unfinished", TROV_FAKE_GET_UNFINISHED_TASKS,
     [](JNIEnv* e, jlongArray ids, jobject holder) {
         return JNI_PELORN_ENTRY(getUnfinishedTask)(e, nullptr, ids, holder);
     }},
    {"Finished", TROV_FAKE_GET_FINISHED_TASKS,
     [](JNIEnv* e, jlongArray ids, jobject holder) {
         return JNI_PELORN_ENTRY(getFinishedTask)(e, nullptr, ids, holder);
     }},
};

class TaskListTest : public BridgeTest, public ::testing::WithParamInterface<ListEntryPoint> {
  protected:
    void SetUp() override {
        BridgeTest::SetUp();
        jvm.SetField(holder, "value", jint{-7});
    }
    jint Call(jlongArray array, jobject int_holder) { return GetParam().call(env, array, int_holder); }
    trov_fake_fn fn() const { return GetParam().fn; }

    jobject holder = Holder("IntHolderClass", "I");
    jlongArray ids = jvm.NewLongArray("ids", {0, 0, 0});
};

const int64_t kEngineIds[] = {11, -2, INT64_MIN};

TEST_P(TaskListTest, EngineWritesIntoTheElementsAndTheCountGoesToTheHolderBeforeTheRelease) {
    trov_fake_set_output_ids(fn(), kEngineIds, 3);
    trov_fake_set_output_length(fn(), 5);  // more tasks than the array holds: passed on as it is

    EXPECT_EQ(Call(ids, holder), 0);

    EXPECT_EQ(jvm.Log(), (Log{"GetLongArrayElements(ids)", "GetArrayLength(ids)", "GetObjectClass(holder)",
                              "GetFieldID(IntHolderClass,value,I)", "SetIntField(holder,value,5)",
                              "ReleaseLongArrayElements(ids,0)"}));
    EXPECT_EQ(trov_fake_call_count(fn()), 1);
    EXPECT_EQ(trov_fake_last_int(fn()), 3) << "capacity: the array's length";
    EXPECT_EQ(trov_fake_last_buffer_null(fn()), 0);
    EXPECT_THAT(jvm.LongArray(ids), ElementsAre(11, -2, INT64_MIN)) << "copied back by the release";
    EXPECT_EQ(jvm.IntField(holder, "value"), 5);
    EXPECT_THAT(jvm.LiveLocalRefs(), ElementsAre("IntHolderClass"));
}

TEST_P(TaskListTest, WithoutAnArrayItIsAPureCountQuery) {
    trov_fake_set_output_length(fn(), 4);

    EXPECT_EQ(Call(nullptr, holder), 0);

    EXPECT_EQ(jvm.Log(), (Log{"GetObjectClass(holder)", "GetFieldID(IntHolderClass,value,I)",
                              "SetIntField(holder,value,4)"}));
    EXPECT_EQ(trov_fake_last_buffer_null(fn()), 1);
    EXPECT_EQ(trov_fake_last_int(fn()), 0);
    EXPECT_EQ(jvm.IntField(holder, "value"), 4);
}

TEST_P(TaskListTest, EmptyArrayGivesCapacityZeroAndIsStillReleased) {
    jlongArray empty = jvm.NewLongArray("empty", {});

    EXPECT_EQ(Call(empty, holder), 0);

    EXPECT_EQ(trov_fake_last_int(fn()), 0);
    EXPECT_EQ(trov_fake_last_buffer_null(fn()), 0) << "the pointer the JVM handed out";
    EXPECT_EQ(jvm.Log().back(), "ReleaseLongArrayElements(empty,0)");
    EXPECT_EQ(jvm.IntField(holder, "value"), 0);
}

TEST_P(TaskListTest, EngineFailureStillWritesTheHolderAndTheArray) {
    trov_fake_set_result(fn(), -4);
    trov_fake_set_output_ids(fn(), kEngineIds, 2);

    EXPECT_EQ(Call(ids, holder), -4);

    EXPECT_EQ(jvm.IntField(holder, "value"), 3) << "the count as it came in: the array's length";
    EXPECT_THAT(jvm.LongArray(ids), ElementsAre(11, -2, 0));
    EXPECT_EQ(jvm.Log().back(), "ReleaseLongArrayElements(ids,0)");
}

TEST_P(TaskListTest, PinnedElementsWork) {
    jvm.PinArrayElements(true);
    trov_fake_set_output_ids(fn(), kEngineIds, 3);

    EXPECT_EQ(Call(ids, holder), 0);

    EXPECT_THAT(jvm.LongArray(ids), ElementsAre(11, -2, INT64_MIN));
    EXPECT_EQ(jvm.IntField(holder, "value"), 3);
}

TEST_P(TaskListTest, NoElementsStopsBeforeTheEngine) {
    jvm.FailLongArrayElements(ids);

    EXPECT_EQ(Call(ids, holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), Log{"GetLongArrayElements(ids)"});
    EXPECT_EQ(trov_fake_call_count(fn()), 0);
    EXPECT_EQ(jvm.PendingException(), fake_jni::kOutOfMemoryError);
    EXPECT_EQ(jvm.IntField(holder, "value"), -7);
}

TEST_P(TaskListTest, HolderWithoutAnIntValueStillReleasesTheElements) {
    jobject long_holder = Holder("LongHolderClass", "J");
    trov_fake_set_output_ids(fn(), kEngineIds, 3);

    EXPECT_EQ(Call(ids, long_holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), (Log{"GetLongArrayElements(ids)", "GetArrayLength(ids)", "GetObjectClass(holder)",
                              "GetFieldID(LongHolderClass,value,I)", "ReleaseLongArrayElements(ids,0)"}));
    EXPECT_EQ(trov_fake_call_count(fn()), 1);
    EXPECT_EQ(jvm.PendingException(), fake_jni::kNoSuchFieldError);
    EXPECT_THAT(jvm.LongArray(ids), ElementsAre(11, -2, INT64_MIN));
}

TEST_P(TaskListTest, NoHolderClassStillReleasesTheElements) {
    jvm.FailObjectClass(holder);

    EXPECT_EQ(Call(ids, holder), DL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(jvm.Log(), (Log{"GetLongArrayElements(ids)", "GetArrayLength(ids)", "GetObjectClass(holder)",
                              "ReleaseLongArrayElements(ids,0)"}));
    EXPECT_EQ(jvm.PendingException(), fake_jni::kOutOfMemoryError);
    EXPECT_EQ(jvm.IntField(holder, "value"), -7);
}

INSTANTIATE_TEST_SUITE_P(BothLists, TaskListTest, ::testing::ValuesIn(kListEntryPoints),
                         [](const ::testing::TestParamInfo<ListEntryPoint>& p) { return p.param.name; });

}  // namespace
}  // namespace jni_pelorn::testing
