#include "line/precise_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "line/process_priority.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

TEST(PreciseDelay, NeverReturnsBeforeTheTimeGiven) {
    // Waits shorter than a sleep wakes late (spun whole), the bus's steps and pauses (slept but
    // for their last stretch), fractions included, and the long ones, slept whole.
    for (double ms : {0.005, 0.05, 0.2, 0.7, 2.2, 3.3, 9.99, 10.0, 110.0}) {
        for (int i = 0; i < (ms > 5 ? 2 : 5); ++i) {
            const auto start = Clock::now();
            line::preciseDelay(ms);
            const double took =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            EXPECT_GE(took, ms) << ms;
        }
    }
}

// Zero, a negative time and NaN ask for no wait: the call comes back without one. (The bound is
// no speed goal: a wait taken for a long one, NaN as a day, say, would run far past it.)
TEST(PreciseDelay, NothingToWaitForReturnsAtOnce) {
    for (double ms : {0.0, -5.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
        const std::int64_t before = line::monotonicNs();
        line::preciseDelay(ms);
        EXPECT_LT(line::monotonicNs() - before, 1'000'000'000) << ms;
    }
}

#if defined(__linux__)
TEST(ProcessPriority, RestoreReturnsToTheSchedulingItFound) {
    const int policy = sched_getscheduler(0);
    const int nice = getpriority(PRIO_PROCESS, 0);
    {
        line::ProcessPriority priority;
        priority.raise();
        priority.raise();  // twice must not overwrite what restore() goes back to
        EXPECT_TRUE(priority.raised());
        priority.restore();
        EXPECT_FALSE(priority.raised());
        EXPECT_EQ(sched_getscheduler(0), policy);
        EXPECT_EQ(getpriority(PRIO_PROCESS, 0), nice);
        priority.raise();
    }  // destruction restores too
    EXPECT_EQ(sched_getscheduler(0), policy);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), nice);
}
#endif

#if defined(_WIN32)
TEST(ProcessPriority, RestoreReturnsToThePriorityClassItFound) {
    const DWORD priorityClass = GetPriorityClass(GetCurrentProcess());
    const int threadPriority = GetThreadPriority(GetCurrentThread());
    {
        line::ProcessPriority priority;
        priority.raise();
        priority.raise();
        EXPECT_NE(GetPriorityClass(GetCurrentProcess()), priorityClass);
        priority.restore();
        EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), priorityClass);
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), threadPriority);
        priority.raise();
    }
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), priorityClass);
}
#endif

}  // namespace
