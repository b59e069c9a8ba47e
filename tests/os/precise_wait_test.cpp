#include "os/precise_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "os/process_priority.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/time.h>
#endif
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
            os::preciseDelay(ms);
            const double took =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            EXPECT_GE(took, ms) << ms;
        }
    }
}

// How a short wait goes, as a table: at normal priority no more than 60 us spun whatever a sleep's
// lateness; at real-time the lateness spun; a wait within it spun whole, and of those, from 0.1 ms
// on, now and then slept to measure the lateness again, never one shorter (a sleep of a few
// microseconds wakes tens late).
TEST(PreciseDelay, AShortWaitIsSleptButForWhatASleepMayWakeLateBy) {
    using us = std::chrono::microseconds;
    struct Row {
        us span;
        us lateness;
        bool realtime;
        bool probeDue;
        bool slept;
        us spun;
    } const rows[] = {
        {us(200), us(500), false, false, true, us(60)},
        {us(200), us(40), false, false, true, us(40)},
        {us(200), us(500), true, false, false, us(200)},
        {us(200), us(500), true, true, true, us(0)},
        {us(2200), us(500), true, false, true, us(500)},
        {us(50), us(100), true, true, false, us(50)},
        {us(99), us(100), true, true, false, us(99)},
        {us(5), us(20), false, true, false, us(5)},
    };
    for (const Row& r : rows) {
        const os::ShortWait w =
            os::shortWait(r.span, r.lateness, r.realtime, [&] { return r.probeDue; });
        EXPECT_EQ(w.slept, r.slept) << r.span.count() << " us";
        EXPECT_EQ(w.spun, r.spun) << r.span.count() << " us";
    }
}

#if !defined(_WIN32)
// A signal that interrupts a wait does not end it: 110 ms with SIGALRM after 20.
TEST(PreciseDelay, ASignalDoesNotCutAWaitShort) {
    struct sigaction quiet {};
    quiet.sa_handler = [](int) {};
    sigemptyset(&quiet.sa_mask);
    struct sigaction before {};
    sigaction(SIGALRM, &quiet, &before);  // no SA_RESTART: the sleep is interrupted
    itimerval alarm{};
    alarm.it_value.tv_usec = 20'000;
    setitimer(ITIMER_REAL, &alarm, nullptr);
    const auto start = Clock::now();
    os::preciseDelay(110);
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    sigaction(SIGALRM, &before, nullptr);
    EXPECT_GE(took, 110);
}
#endif

// Zero, a negative time and NaN ask for no wait: the call comes back without one. (The bound is
// no speed goal: a wait taken for a long one, NaN as a day, say, would run far past it.)
TEST(PreciseDelay, NothingToWaitForReturnsAtOnce) {
    for (double ms : {0.0, -5.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
        const std::int64_t before = os::monotonicNs();
        os::preciseDelay(ms);
        EXPECT_LT(os::monotonicNs() - before, 1'000'000'000) << ms;
    }
}

#if defined(__linux__)
TEST(ProcessPriority, RestoreReturnsToTheSchedulingItFound) {
    const int policy = sched_getscheduler(0);
    const int nice = getpriority(PRIO_PROCESS, 0);
    {
        os::ProcessPriority priority;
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

#if defined(__linux__)
// Whether this process may take real-time priority itself (root, CAP_SYS_NICE, an rtprio limit).
bool mayTakeRealtime() {
    os::ProcessPriority probe;
    probe.raise(os::kBusRealtimePriority);
    return probe.grant().kind == os::PriorityGrant::Kind::Realtime;
}

int fifoPriority() {
    sched_param p{};
    sched_getparam(0, &p);
    return sched_getscheduler(0) == SCHED_FIFO ? p.sched_priority : 0;
}

// The bus's priority while any hold is on, nested holds let go at the last; a power-up's raise
// cut short inside is ended with the last hold, nothing left real-time.
TEST(ProcessPriority, BusHoldsRaiseWhileHeldAndLetGoAtTheLastWithAPowerUpInside) {
    if (!mayTakeRealtime()) GTEST_SKIP() << "no right to real-time priority here";
    os::BusPriorityHolds holds;
    os::ProcessPriority powerUp;
    EXPECT_EQ(fifoPriority(), 0);
    holds.hold(true, powerUp);
    EXPECT_EQ(fifoPriority(), os::kBusRealtimePriority);
    EXPECT_TRUE(os::realtimeGranted());
    holds.hold(true, powerUp);  // the read-back inside a mode's run
    holds.hold(false, powerUp);
    EXPECT_EQ(fifoPriority(), os::kBusRealtimePriority) << "one hold still on";
    powerUp.raise(os::kHighestPriority);
    EXPECT_EQ(fifoPriority(), sched_get_priority_max(SCHED_FIFO));
    holds.hold(false, powerUp);  // the power-up cut short: no NORMALTIME came
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    EXPECT_FALSE(os::realtimeGranted());
    EXPECT_FALSE(holds.held());
}

// A real-time thread that runs past RLIMIT_RTTIME's soft limit without a blocking call is put
// back to normal priority by its SIGXCPU, and runs on.
TEST(ProcessPriority, AThreadRunningTooLongAtRealTimeIsPutBackToNormal) {
    if (!mayTakeRealtime()) GTEST_SKIP() << "no right to real-time priority here";
    os::ProcessPriority priority;
    priority.raise(os::kBusRealtimePriority);
    os::armRealtimeWatchdog(20'000, 1'000'000);
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(100)) {
    }
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    EXPECT_FALSE(os::realtimeGranted());
    os::disarmRealtimeWatchdog();
    priority.restore();
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}
#endif

#if defined(_WIN32)
TEST(ProcessPriority, RestoreReturnsToThePriorityClassItFound) {
    const DWORD priorityClass = GetPriorityClass(GetCurrentProcess());
    const int threadPriority = GetThreadPriority(GetCurrentThread());
    {
        os::ProcessPriority priority;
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
