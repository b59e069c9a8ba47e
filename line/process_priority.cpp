#include "line/process_priority.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace line {

ProcessPriority::~ProcessPriority() {
    restore();
}

#if defined(__linux__)

void ProcessPriority::raise() {
    if (raised_) return;
    savedPolicy_ = sched_getscheduler(0);
    sched_param param{};
    sched_getparam(0, &param);
    savedRtPriority_ = param.sched_priority;
    savedNice_ = getpriority(PRIO_PROCESS, 0);
    raised_ = true;

    sched_param rt{};
    rt.sched_priority = sched_get_priority_max(SCHED_FIFO);
    if (sched_setscheduler(0, SCHED_FIFO, &rt) == 0) return;
    // No real-time right (no CAP_SYS_NICE, no rtprio limit): the best nice value we may take.
    for (int nice = -20; nice < savedNice_; ++nice) {
        if (setpriority(PRIO_PROCESS, 0, nice) == 0) return;
    }
}

void ProcessPriority::restore() {
    if (!raised_) return;
    sched_param param{};
    param.sched_priority = savedRtPriority_;
    sched_setscheduler(0, savedPolicy_ < 0 ? SCHED_OTHER : savedPolicy_, &param);
    setpriority(PRIO_PROCESS, 0, savedNice_);
    raised_ = false;
}

#elif defined(_WIN32)

void ProcessPriority::raise() {
    if (raised_) return;
    savedPolicy_ = static_cast<int>(GetPriorityClass(GetCurrentProcess()));
    savedRtPriority_ = GetThreadPriority(GetCurrentThread());
    raised_ = true;
    // Windows quietly grants HIGH_PRIORITY_CLASS when real-time is not allowed.
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
}

void ProcessPriority::restore() {
    if (!raised_) return;
    SetThreadPriority(GetCurrentThread(), savedRtPriority_);
    SetPriorityClass(GetCurrentProcess(), static_cast<DWORD>(savedPolicy_));
    raised_ = false;
}

#else

void ProcessPriority::raise() {
    raised_ = true;
}
void ProcessPriority::restore() {
    raised_ = false;
}

#endif

}  // namespace line
