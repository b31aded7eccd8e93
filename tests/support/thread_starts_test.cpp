// The wait for threads still starting: a thread held before its first steps keeps it
// waiting until its limit; once let go, the wait ends when the thread has started.
#include "tests/support/thread_starts.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace pg::test {
namespace {

DWORD WINAPI WaitForStop(LPVOID stop) {
    WaitForSingleObject(stop, INFINITE);
    return 0;
}

TEST(ThreadStarts, AThreadHeldBeforeItsFirstStepsIsWaitedFor) {
    const HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(stop, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, WaitForStop, stop, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    const ULONGLONG before = GetTickCount64();
    EXPECT_FALSE(WaitUntilEveryThreadHasStarted(300));
    EXPECT_GE(GetTickCount64() - before, 250u);

    ResumeThread(thread);
    EXPECT_TRUE(WaitUntilEveryThreadHasStarted(20000));

    SetEvent(stop);
    EXPECT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(stop);
    // An ended thread holds nobody up.
    EXPECT_TRUE(WaitUntilEveryThreadHasStarted(20000));
}

}  // namespace
}  // namespace pg::test
