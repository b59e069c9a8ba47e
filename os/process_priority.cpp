#include "os/process_priority.h"

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace os {
namespace {
thread_local bool realtimeNow = false;
constexpr std::chrono::microseconds kBreath{100};
PriorityBroker* broker = nullptr;
// The thread the watchdog guards, and whether its SIGXCPU put it back to normal.
std::atomic<long> watchedThread{0};
std::atomic<bool> demoted{false};
}  // namespace

std::string describe(const PriorityGrant& g) {
    switch (g.kind) {
        case PriorityGrant::Kind::Realtime:
            return g.realtimePriority > 0 ? "real-time " + std::to_string(g.realtimePriority)
                                          : "real-time";
        case PriorityGrant::Kind::High:
            return "high: no right to real-time priority";
        case PriorityGrant::Kind::RealtimeKit:
            return "real-time " + std::to_string(g.realtimePriority) + " through RealtimeKit";
        case PriorityGrant::Kind::Nice:
            return "nice " + std::to_string(g.nice) +
                   ": no real-time right (the rtprio limit, or RealtimeKit, see README)";
        case PriorityGrant::Kind::Normal:
            break;
    }
    return "normal: ask for the rtprio limit, see README";
}

void setPriorityBroker(PriorityBroker* b) {
    broker = b;
}

ProcessPriority::~ProcessPriority() {
    restore();
}

bool realtimeGranted() {
    return realtimeNow && !demoted.load();
}

void yieldAtRealtime() {
    if (realtimeNow) std::this_thread::sleep_for(kBreath);
}

#if defined(__linux__)

namespace {

long threadId() {
    return static_cast<long>(syscall(SYS_gettid));
}

// SIGXCPU: the guarded thread ran past its RLIMIT_RTTIME soft limit without blocking. Back to
// normal priority (system calls, safe in a handler) before the hard limit kills the process. A
// thread RealtimeKit made real-time carries SCHED_RESET_ON_FORK, which an ordinary account may
// not take off: refused without it (EPERM), the same with the flag kept.
void onCpuLimit(int) {
    const long thread = watchedThread.load();
    if (thread == 0) return;
    const int savedErrno = errno;
    sched_param normal{};
    if (syscall(SYS_sched_setscheduler, thread, SCHED_OTHER, &normal) != 0) {
        syscall(SYS_sched_setscheduler, thread, SCHED_OTHER | SCHED_RESET_ON_FORK, &normal);
    }
    demoted.store(true);
    errno = savedErrno;
}

bool setRealtime(int priority) {
    sched_param rt{};
    rt.sched_priority = priority;
    return priority > 0 && sched_setscheduler(0, SCHED_FIFO, &rt) == 0;
}

}  // namespace

void armRealtimeWatchdog(std::int64_t softUs, std::int64_t hardUs) {
    struct sigaction action {};
    action.sa_handler = onCpuLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXCPU, &action, nullptr);
    watchedThread.store(threadId());
    demoted.store(false);
    rlimit limit{};
    limit.rlim_cur = static_cast<rlim_t>(softUs);
    limit.rlim_max = static_cast<rlim_t>(hardUs);
    setrlimit(RLIMIT_RTTIME, &limit);
}

void disarmRealtimeWatchdog() {
    watchedThread.store(0);
    rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_RTTIME, &none) != 0) {
        // An unprivileged process cannot raise its hard limit again: the soft one as high as
        // the hard one still lets a normal thread be.
        getrlimit(RLIMIT_RTTIME, &none);
        none.rlim_cur = none.rlim_max;
        setrlimit(RLIMIT_RTTIME, &none);
    }
}

void ProcessPriority::raise(int realtimePriority) {
    if (raised_) return;
    savedPolicy_ = sched_getscheduler(0);
    sched_param param{};
    sched_getparam(0, &param);
    savedRtPriority_ = param.sched_priority;
    savedNice_ = getpriority(PRIO_PROCESS, 0);
    savedRealtime_ = realtimeNow;
    raised_ = true;
    grant_ = {};

    const int highest = sched_get_priority_max(SCHED_FIFO);
    const int wanted = realtimePriority == kHighestPriority ? highest : realtimePriority;
    // Without CAP_SYS_NICE the rtprio limit (limits.conf, an audio group) says how high.
    rlimit limit{};
    int granted = wanted;
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(wanted) > limit.rlim_cur) {
        granted = static_cast<int>(limit.rlim_cur);
    }
    for (const int priority : {wanted, granted}) {
        if (!setRealtime(priority)) continue;
        realtimeNow = true;
        grant_ = {PriorityGrant::Kind::Realtime, priority, 0};
        return;
    }
    // No real-time right of its own: RealtimeKit, where the desktop runs it. It wants the
    // thread's RLIMIT_RTTIME set, and a thread past it is put back to normal.
    if (broker) {
        const int most = broker->maxRealtimePriority();
        const std::int64_t rttimeUs = broker->rttimeMaxUs();
        if (most > 0 && rttimeUs > 0) {
            const int priority = std::min(wanted, most);
            armRealtimeWatchdog(rttimeUs * 3 / 4, rttimeUs);
            watchdogArmed_ = true;
            if (broker->makeRealtime(threadId(), priority)) {
                realtimeNow = true;
                grant_ = {PriorityGrant::Kind::RealtimeKit, priority, 0};
                return;
            }
        }
    }
    // The best nice value we may take, or the broker grants.
    for (int nice = -20; nice < savedNice_; ++nice) {
        if (setpriority(PRIO_PROCESS, 0, nice) == 0) {
            grant_ = {PriorityGrant::Kind::Nice, 0, nice};
            return;
        }
    }
    if (broker) {
        const int nice = broker->minNice();
        if (nice < savedNice_ && broker->makeHighPriority(threadId(), nice)) {
            grant_ = {PriorityGrant::Kind::Nice, 0, nice};
        }
    }
}

void ProcessPriority::restore() {
    if (!raised_) return;
    sched_param param{};
    param.sched_priority = savedRtPriority_;
    const int policy = savedPolicy_ < 0 ? SCHED_OTHER : savedPolicy_;
    // RealtimeKit makes a thread real-time with SCHED_RESET_ON_FORK, which an ordinary account
    // may not take off again: back to the policy with the flag kept.
    if (sched_setscheduler(0, policy, &param) != 0) {
        sched_setscheduler(0, policy | SCHED_RESET_ON_FORK, &param);
    }
    setpriority(PRIO_PROCESS, 0, savedNice_);
    if (watchdogArmed_) {
        disarmRealtimeWatchdog();
        watchdogArmed_ = false;
    }
    demoted.store(false);
    realtimeNow = savedRealtime_;
    raised_ = false;
}

#elif defined(_WIN32)

void ProcessPriority::raise(int realtimePriority) {
    if (raised_) return;
    savedPolicy_ = static_cast<int>(GetPriorityClass(GetCurrentProcess()));
    savedRtPriority_ = GetThreadPriority(GetCurrentThread());
    savedRealtime_ = realtimeNow;
    raised_ = true;
    // Windows quietly grants HIGH_PRIORITY_CLASS when real-time is not allowed; the bus modes
    // ask for less than the power-up frame's time-critical thread.
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    SetThreadPriority(GetCurrentThread(), realtimePriority == kHighestPriority
                                              ? THREAD_PRIORITY_TIME_CRITICAL
                                              : THREAD_PRIORITY_ABOVE_NORMAL);
    realtimeNow = true;
    grant_ = {GetPriorityClass(GetCurrentProcess()) == REALTIME_PRIORITY_CLASS
                  ? PriorityGrant::Kind::Realtime
                  : PriorityGrant::Kind::High,
              0, 0};
}

void ProcessPriority::restore() {
    if (!raised_) return;
    SetThreadPriority(GetCurrentThread(), savedRtPriority_);
    SetPriorityClass(GetCurrentProcess(), static_cast<DWORD>(savedPolicy_));
    realtimeNow = savedRealtime_;
    raised_ = false;
}

#else

void ProcessPriority::raise(int) {
    raised_ = true;
}
void ProcessPriority::restore() {
    raised_ = false;
}

#endif

#if !defined(__linux__)
// Only Linux has RLIMIT_RTTIME; elsewhere no broker asks for it.
void armRealtimeWatchdog(std::int64_t, std::int64_t) {}
void disarmRealtimeWatchdog() {}
#endif

}  // namespace os
