// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
// The host on Windows. The program is opened once with no sharing for writing or deleting, hashed from
// that handle and kept open while CreateProcess starts it, so no other file can take its place. The
// region is an unnamed section and the control channel an anonymous pipe; the host inherits only the
// section and the pipe's reading end (a handle list), and the slots' events are duplicated into it.
// It ends when the pipe breaks: the client's process ended. The client learns the host's end from
// its process handle.
#include <windows.h>

#include <string>

#include "client/host_process.h"
#include "client/sha256.h"
#include "jni_pelorn/surrogate_codes.h"

namespace surrogate {
namespace {

constexpr wchar_t kEngineFile[] = L"pelorn.dll";
constexpr DWORD kStartTimeoutMs = 60000;

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

std::string utf8(const std::wstring& w) {
    if (w.empty()) return std::string();
    int n =
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring folder_of(const std::wstring& path) {
    size_t sep = path.find_last_of(L"\\/");
    return sep == std::wstring::npos ? std::wstring(L".") : path.substr(0, sep);
}

bool read_file(const std::wstring& path, std::string& out) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    out.clear();
    char buffer[4096];
    DWORD n = 0;
    bool ok;
    while ((ok = ReadFile(f, buffer, sizeof buffer, &n, nullptr) != 0) && n != 0) out.append(buffer, n);
    CloseHandle(f);
    return ok;
}

bool digest_matches(HANDLE file) {
    Sha256 sha;
    static uint8_t buffer[65536];
    DWORD n = 0;
    for (;;) {
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) return false;
        if (n == 0) break;
        sha.update(buffer, n);
    }
    uint8_t digest[32];
    sha.finish(digest);
    return memcmp(digest, kHostIdentity.digest, sizeof digest) == 0;
}

void close_handle(void*& h) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(static_cast<HANDLE>(h));
    h = nullptr;
}

// Starts `command` inheriting only `inherit` (two handles); falls back to inheriting every inheritable
// handle where the system has no handle lists.
bool create_process(std::wstring& command, HANDLE inherit[2], PROCESS_INFORMATION& pi) {
    STARTUPINFOEXW si;
    ZeroMemory(&si, sizeof si);
    si.StartupInfo.cb = sizeof si;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::string storage(size, '\0');
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(&storage[0]);
    bool listed = size != 0 && InitializeProcThreadAttributeList(list, 1, 0, &size) &&
                  UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit,
                                            2 * sizeof(HANDLE), nullptr, nullptr);
    BOOL ok = FALSE;
    if (listed) {
        si.lpAttributeList = list;
        ok = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE,
                            EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                            &si.StartupInfo, &pi);
        DeleteProcThreadAttributeList(list);
    }
    if (!ok) {
        si.StartupInfo.cb = sizeof(STARTUPINFOW);
        ok = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &si.StartupInfo, &pi);
    }
    return ok != 0;
}

}  // namespace

bool locate(Location& out) {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&locate), &self)) {
        return false;
    }
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(self, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size()) return false;
    path.resize(n);
    std::wstring folder = folder_of(path);
    out.host_program = utf8(folder + L"\\" + wide(kHostIdentity.program));
    if (read_file(folder + L"\\engine.path", out.engine)) {
        if (out.engine.compare(0, 3, "\xEF\xBB\xBF") == 0) out.engine.erase(0, 3);
        while (!out.engine.empty() && (out.engine.back() == '\n' || out.engine.back() == '\r'))
            out.engine.pop_back();
    } else {
        out.engine = utf8(folder_of(folder) + L"\\" + kEngineFile);
    }
    return true;
}

int32_t HostProcess::start(const Location& where) {
    if (where.engine.size() >= kEnginePathMax) return DL_ERR_SURROGATE_ENGINE_UNLOADABLE;
    std::wstring program = wide(where.host_program);
    // No one may write or delete the program while it is checked and started.
    HANDLE file = CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return DL_ERR_SURROGATE_HOST_UNAVAILABLE;
    int32_t result = DL_ERR_SURROGATE_HOST_UNAVAILABLE;
    void* section = nullptr;
    void* pipe_read = nullptr;
    void* view = nullptr;
    do {
        if (!digest_matches(file)) break;
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        uint64_t size = kRegionSize;
        section = CreateFileMappingW(INVALID_HANDLE_VALUE, &inheritable, PAGE_READWRITE,
                                     static_cast<DWORD>(size >> 32), static_cast<DWORD>(size), nullptr);
        if (section == nullptr) break;
        view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, kRegionSize);
        if (view == nullptr) break;
        HANDLE r = nullptr;
        HANDLE w = nullptr;
        if (!CreatePipe(&r, &w, nullptr, 0)) break;
        pipe_read = r;
        control_ = w;
        if (!SetHandleInformation(r, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) break;

        Region* region = static_cast<Region*>(view);
        region->header.magic = kRegionMagic;
        region->header.slot_count = kSlotCount;
        region->header.slot_size = static_cast<uint32_t>(sizeof(SlotShared));
        region->header.engine_path_length = static_cast<uint32_t>(where.engine.size());
        memcpy(region->header.engine_path, where.engine.data(), where.engine.size());

        // Handle values fit in 32 bits, also between a 64-bit and a 32-bit process.
        std::wstring command = L"\"" + program + L"\" " +
                               std::to_wstring(reinterpret_cast<uintptr_t>(section)) + L" " +
                               std::to_wstring(reinterpret_cast<uintptr_t>(pipe_read));
        HANDLE inherit[2] = {static_cast<HANDLE>(section), static_cast<HANDLE>(pipe_read)};
        PROCESS_INFORMATION pi;
        if (!create_process(command, inherit, pi)) break;
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        process_id_ = pi.dwProcessId;
        region_ = region;

        // The host reports whether it loaded the engine; its end before that: it never got that far.
        DWORD waited = 0;
        uint32_t status = kHostStarting;
        while ((status = shared_load(&region->header.host_status)) == kHostStarting &&
               waited < kStartTimeoutMs) {
            if (WaitForSingleObject(process_, 5) == WAIT_OBJECT_0) break;
            waited += 5;
        }
        status = shared_load(&region->header.host_status);
        if (status == kHostReady) {
            result = 0;
        } else {
            result = status == kHostEngineUnloadable ? DL_ERR_SURROGATE_ENGINE_UNLOADABLE
                                                     : DL_ERR_SURROGATE_HOST_UNAVAILABLE;
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, INFINITE);
            close_handle(process_);
            close_handle(control_);
            region_ = nullptr;
        }
    } while (false);
    close_handle(pipe_read);
    close_handle(section);  // the view keeps the region
    if (result != 0) {
        close_handle(control_);
        if (view != nullptr) UnmapViewOfFile(view);
    }
    CloseHandle(file);
    return result;
}

bool HostProcess::ended() { return process_ == nullptr || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }

// The process handle stays open: calls on other threads may still wait on it.
void HostProcess::reap() {}

bool HostProcess::open_slot(uint32_t index, Doorbell& client, Doorbell& host) {
    HANDLE* events = reinterpret_cast<HANDLE*>(events_[index]);
    if (events[0] == nullptr) {
        for (int side = 0; side < 2; ++side) {
            HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            HANDLE remote = nullptr;
            if (e == nullptr || !DuplicateHandle(GetCurrentProcess(), e, static_cast<HANDLE>(process_),
                                                 &remote, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
                if (e != nullptr) CloseHandle(e);
                return false;
            }
            events[side] = e;
            remote_events_[index][side] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(remote));
        }
        SlotShared* slot = &region_->slots[index];
        slot->client_event = remote_events_[index][0];
        slot->host_event = remote_events_[index][1];
    }
    client.event = events[0];
    client.other_process = process_;
    host.event = events[1];
    DWORD written = 0;
    return WriteFile(static_cast<HANDLE>(control_), &index, sizeof index, &written, nullptr) &&
           written == sizeof index;
}

int64_t HostProcess::id() const { return process_ != nullptr ? static_cast<int64_t>(process_id_) : -1; }

}  // namespace surrogate
