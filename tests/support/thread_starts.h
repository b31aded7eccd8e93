// Threads of a test program that have not finished starting. Under Wine a process that
// ends while one of its threads is still in its first steps (GoogleTest starts one to
// watch each thread that first uses its per-thread state, for example at a SCOPED_TRACE)
// now and then crashes on its way out, after every test has passed.
#pragma once

namespace pg::test {

// Waits until every other thread of this process has reached its thread start-up
// notification, or until `limit_ms` has passed. False on the limit.
bool WaitUntilEveryThreadHasStarted(unsigned limit_ms);

}  // namespace pg::test
