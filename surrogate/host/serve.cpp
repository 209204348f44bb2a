// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
#include "host/serve.h"

#include <vector>

#include "channel/calls.h"
#include "channel/endpoint.h"
#include "channel/fake_calls.h"
#include "host/unpack.h"

namespace surrogate {
namespace {

// One request: its function's description run on the host's side, writing the response.
int64_t dispatch(FunctionId id, Unpack<Engine>& s) {
    using namespace calls;
    // The nulls and zeros are placeholders. Unpack's number(), str(), record(), inout() and in()
    // take their parameter by reference and overwrite it from the request, so the descriptions the
    // client uses for packing also serve here for reading.
    switch (id) {
        case kInit:
            return init(s, nullptr);
        case kUninit:
            return uninit(s);
        case kLogin:
            return login(s, nullptr, nullptr);
        case kVersion:
            return version(s, nullptr, nullptr);
        case kCreateP2spTask:
            return create_p2sp_task(s, nullptr, nullptr);
        case kStartTask:
            return start_task(s, 0);
        case kStopTask:
            return stop_task(s, 0);
        case kDeleteTask:
            return delete_task(s, 0, 0);
        case kGetTaskState:
            return get_task_state(s, 0, nullptr);
        case kGetUnfinishedTasks:
            return get_unfinished_tasks(s, nullptr, nullptr);
        case kGetFinishedTasks:
            return get_finished_tasks(s, nullptr, nullptr);
        case kGetTaskInfo:
            return get_task_info(s, 0, nullptr, nullptr, nullptr);
        case kSetConcurrentTaskCount:
            return set_concurrent_task_count(s, 0);
        case kSetDownloadSpeedLimit:
            return set_download_speed_limit(s, 0);
        case kSetUploadSpeedLimit:
            return set_upload_speed_limit(s, 0);
        case kSetUploadSwitch:
            return set_upload_switch(s, 0);
        case kSetDynamicLinkAcceleration:
            return set_dynamic_link_acceleration(s, 0);
        case kEcho:
        // Closing is answered like an echo, so the client gets a reply; serve_slot then ends the
        // loop by looking at the id.
        case kCloseSlot:
            return echo(s);
        case kFakeBegin:
            return fake_calls::begin(s);
        case kFakeEnd:
            return fake_calls::end(s);
        case kFakeSetResult:
            return fake_calls::set_result(s, TROV_FAKE_INIT, 0);
        case kFakeSetOutputBytes:
            return fake_calls::set_output_bytes(s, TROV_FAKE_INIT, nullptr, 0);
        case kFakeSetOutputLength:
            return fake_calls::set_output_length(s, TROV_FAKE_INIT, 0);
        case kFakeSetOutputTaskId:
            return fake_calls::set_output_task_id(s, 0);
        case kFakeSetOutputState:
            return fake_calls::set_output_state(s, nullptr);
        case kFakeSetOutputTraffic:
            return fake_calls::set_output_traffic(s, nullptr);
        case kFakeSetOutputIds:
            return fake_calls::set_output_ids(s, TROV_FAKE_INIT, nullptr, 0);
        case kFakeCallCount:
            return fake_calls::call_count(s, TROV_FAKE_INIT);
        case kFakeLastString:
            return fake_calls::last_string(s, TROV_FAKE_INIT, 0, nullptr, 0);
        case kFakeLastTaskId:
            return fake_calls::last_task_id(s, TROV_FAKE_INIT);
        case kFakeLastInt:
            return fake_calls::last_int(s, TROV_FAKE_INIT);
        case kFakeLastBufferNull:
            return fake_calls::last_buffer_null(s, TROV_FAKE_INIT);
        case kFakeLastAreaZeroed:
            return fake_calls::last_area_zeroed(s, TROV_FAKE_INIT);
        case kFakeSimManualClock:
            return fake_calls::sim_manual_clock(s, 0);
        case kFakeSimAdvanceMs:
            return fake_calls::sim_advance_ms(s, 0);
    }
    // Not a function of ours: a response the client takes for a broken channel.
    s.reject();
    // The value goes nowhere, as serve_slot ignores it; the empty response is what the client
    // sees.
    return 0;
}

}  // namespace

// Runs strictly one request at a time: receive, unpack, call the engine, reply. A call that blocks
// in the engine therefore blocks this thread and its slot, and no other slot's thread.
void serve_slot(SlotShared* slot, const Engine& engine, Doorbell mine, Doorbell theirs) {
    Endpoint endpoint(slot, Endpoint::Side::kHost, mine, theirs, nullptr, nullptr);
    // Both buffers outlive the loop's rounds so that their memory is reused. Old response bytes do
    // not leak into the next reply, because Unpack's call() and reject() clear the vector first.
    std::vector<uint8_t> request;
    std::vector<uint8_t> response;
    while (endpoint.receive(request)) {
        Reader in(request.data(), request.size());
        // The id has to be read before Unpack takes over the reader, which goes on with the
        // arguments behind it. A number that matches no case leaves the switch and is rejected.
        FunctionId id = static_cast<FunctionId>(in.number<uint32_t>());
        // Made anew for each request: it owns the copies of the arguments that the engine's
        // pointers refer to, and they are freed at the end of the round.
        Unpack<Engine> s(in, engine, response);
        // The result is dropped here because call() has already written it at the head of the
        // response, before the output areas.
        dispatch(id, s);
        // Sending comes first in the condition, so a kCloseSlot request is still answered before
        // the thread returns. A failed send ends the thread too.
        if (!endpoint.send(response.data(), response.size()) || id == kCloseSlot) return;
    }
}

}  // namespace surrogate
