#include "line/precise_wait.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "line/time_units.h"

#if defined(__linux__)
#include <sys/prctl.h>
#include <time.h>
#elif defined(_WIN32)
#include <windows.h>
// timeapi.h needs the types windows.h declares.
#include <timeapi.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace line {
namespace {

using Clock = std::chrono::steady_clock;

// How long before the deadline a sleep must end so that its wake-up latency cannot carry it past
// the deadline; the rest is spun. Linux with 1 ns timer slack wakes within ~100 us even in a VM;
// elsewhere a 1 ms scheduler tick is the best to be had.
#if defined(__linux__)
constexpr std::chrono::microseconds kSpinMargin{500};
#else
constexpr std::chrono::microseconds kSpinMargin{2500};
#endif

constexpr double kMaxMs = 24.0 * 3600.0 * 1000.0;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

void sleepUntil(Clock::time_point wakeAt) {
#if defined(__linux__)
    // steady_clock is CLOCK_MONOTONIC here; an absolute sleep is immune to early signals.
    const auto sinceEpoch = wakeAt.time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(secs.count());
    ts.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - secs).count());
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
#else
    std::this_thread::sleep_until(wakeAt);
#endif
}

}  // namespace

std::int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void tightenTimerSlack() {
#if defined(__linux__)
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#elif defined(_WIN32)
    // 1 ms scheduler ticks instead of 15.6 ms, so sleeps end within the spin margin.
    static const bool once = (timeBeginPeriod(1), true);
    (void)once;
#endif
}

void preciseDelay(double ms) {
    if (!(ms > 0.0)) return;
    const auto start = Clock::now();
    const double clamped = std::fmin(ms, kMaxMs);
    const auto span = std::chrono::nanoseconds(nsAtLeastMs(clamped));
    const auto deadline = start + span;
    if (span > kSpinMargin) sleepUntil(deadline - kSpinMargin);
    while (Clock::now() < deadline) cpuRelax();
}

}  // namespace line
