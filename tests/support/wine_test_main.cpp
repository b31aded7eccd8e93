// The main of the test programs under Wine: GoogleTest's, and before the process ends,
// a wait for threads still starting (thread_starts.h).
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/thread_starts.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!pg::test::WaitUntilEveryThreadHasStarted(10000)) {
        std::fprintf(stderr, "a thread of the test program never finished starting\n");
    }
    return result;
}
