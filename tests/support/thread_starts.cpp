#include "tests/support/thread_starts.h"

#include <windows.h>
#include <tlhelp32.h>

#include <set>
#include <vector>

namespace pg::test {

namespace {

SRWLOCK g_lock = SRWLOCK_INIT;
std::set<DWORD>* g_started = nullptr;  // never freed: threads may start during exit
HANDLE g_one_started = nullptr;

HANDLE StartedSignal() {
    static const HANDLE signal = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return signal;
}

// A thread that has ended keeps its place: only a thread still on its way counts as
// not started.
void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_ATTACH && reason != DLL_PROCESS_ATTACH) return;
    AcquireSRWLockExclusive(&g_lock);
    if (!g_started) g_started = new std::set<DWORD>;
    g_started->insert(GetCurrentThreadId());
    const HANDLE signal = g_one_started;
    ReleaseSRWLockExclusive(&g_lock);
    if (signal) SetEvent(signal);
}

std::vector<DWORD> OtherThreads() {
    std::vector<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Thread32First(snapshot, &entry); ok; ok = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId()) {
            ids.push_back(entry.th32ThreadID);
        }
    }
    CloseHandle(snapshot);
    return ids;
}

bool AllStarted(const std::vector<DWORD>& ids) {
    AcquireSRWLockShared(&g_lock);
    bool all = true;
    for (DWORD id : ids) all = all && g_started && g_started->count(id) != 0;
    ReleaseSRWLockShared(&g_lock);
    return all;
}

}  // namespace

bool WaitUntilEveryThreadHasStarted(unsigned limit_ms) {
    const HANDLE signal = StartedSignal();
    AcquireSRWLockExclusive(&g_lock);
    g_one_started = signal;
    ReleaseSRWLockExclusive(&g_lock);
    const ULONGLONG deadline = GetTickCount64() + limit_ms;
    for (;;) {
        // Asked again after every start: a thread may start others.
        if (AllStarted(OtherThreads())) return true;
        const ULONGLONG now = GetTickCount64();
        if (!signal || now >= deadline) return false;
        WaitForSingleObject(signal, static_cast<DWORD>(deadline - now));
    }
}

}  // namespace pg::test

// The loader calls every callback of this list for each thread it starts, once the
// thread is past its first steps and about to run its routine.
extern "C" __attribute__((section(".CRT$XLP"), used)) const PIMAGE_TLS_CALLBACK pg_thread_start_callback =
    pg::test::OnThreadEvent;
