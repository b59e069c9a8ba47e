/*
 * Moves the calling thread to real-time scheduling and back, with one implementation each for
 * Linux, Windows and other systems. A raise saves the current scheduling state and the thread's
 * real-time flag in the object, and restore() writes both back, so nested objects must unwind in
 * reverse order. The flag is what yieldAtRealtime() consults to decide whether to sleep.
 */
#include "line/process_priority.h"

#include <chrono>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace line {
namespace {
// Per thread, so a raise on one thread leaves yieldAtRealtime() on another returning at once.
thread_local bool realtimeNow = false;
constexpr std::chrono::microseconds kBreath{100};
}  // namespace

ProcessPriority::~ProcessPriority() {
    restore();
}

bool realtimeGranted() {
    return realtimeNow;
}

void yieldAtRealtime() {
    if (realtimeNow) std::this_thread::sleep_for(kBreath);
}

#if defined(__linux__)

void ProcessPriority::raise(int realtimePriority) {
    if (raised_) return;
    savedPolicy_ = sched_getscheduler(0);
    sched_param param{};
    sched_getparam(0, &param);
    savedRtPriority_ = param.sched_priority;
    savedNice_ = getpriority(PRIO_PROCESS, 0);
    savedRealtime_ = realtimeNow;
    // Set before anything is tried, so restore() also undoes a raise that only got a better nice
    // value.
    raised_ = true;

    const int highest = sched_get_priority_max(SCHED_FIFO);
    const int wanted = realtimePriority == kHighestPriority ? highest : realtimePriority;
    // Without CAP_SYS_NICE the rtprio limit (limits.conf, an audio group) says how high.
    rlimit limit{};
    int granted = wanted;
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(wanted) > limit.rlim_cur) {
        granted = static_cast<int>(limit.rlim_cur);
    }
    // The full wish goes first, since CAP_SYS_NICE overrides the limit. With 10 wanted and a limit
    // of 5, 10 is tried, then 5; a limit of 0 skips the second try and leads to the nice values.
    for (const int priority : {wanted, granted}) {
        sched_param rt{};
        rt.sched_priority = priority;
        if (priority > 0 && sched_setscheduler(0, SCHED_FIFO, &rt) == 0) {
            realtimeNow = true;
            return;
        }
    }
    // No real-time right (no CAP_SYS_NICE, no rtprio limit): the best nice value we may take.
    for (int nice = -20; nice < savedNice_; ++nice) {
        if (setpriority(PRIO_PROCESS, 0, nice) == 0) return;
    }
}

void ProcessPriority::restore() {
    if (!raised_) return;
    sched_param param{};
    param.sched_priority = savedRtPriority_;
    // A negative saved policy means sched_getscheduler failed in raise(); the default policy
    // stands in. Pid 0 is the calling thread, so restore on the thread that raised.
    sched_setscheduler(0, savedPolicy_ < 0 ? SCHED_OTHER : savedPolicy_, &param);
    setpriority(PRIO_PROCESS, 0, savedNice_);
    realtimeNow = savedRealtime_;
    raised_ = false;
}

#elif defined(_WIN32)

void ProcessPriority::raise(int realtimePriority) {
    if (raised_) return;
    // Here savedPolicy_ holds the process's priority class and savedRtPriority_ the thread's
    // priority within it.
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
}

void ProcessPriority::restore() {
    if (!raised_) return;
    SetThreadPriority(GetCurrentThread(), savedRtPriority_);
    SetPriorityClass(GetCurrentProcess(), static_cast<DWORD>(savedPolicy_));
    realtimeNow = savedRealtime_;
    raised_ = false;
}

#else

// No scheduling call is made, so realtimeNow stays false and yieldAtRealtime() never sleeps.
void ProcessPriority::raise(int) {
    raised_ = true;
}
void ProcessPriority::restore() {
    raised_ = false;
}

#endif

}  // namespace line
