#include "os/precise_wait.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include "os/process_priority.h"
#include "os/time_units.h"

#if defined(__linux__)
#include <sys/prctl.h>
#include <time.h>
#elif defined(_WIN32)
#include <windows.h>
// timeapi.h needs the types windows.h declares.
#include <timeapi.h>
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace os {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMaxMs = 24.0 * 3600.0 * 1000.0;

// Waits this long or longer are slept whole: a few tens of microseconds late on 10 ms and more
// is nothing, and spinning there would only take the processor from the rest of the machine.
constexpr std::chrono::milliseconds kSleptWhole{10};

// A thread at normal priority spins at most this long a wait: on a busy machine a thread that
// spins uses up its share of the processor, and then wakes from each sleep behind the busy
// processes, later and later: a watch under load at 55 % of its quiet pace, 92 % sleeping.
constexpr std::chrono::nanoseconds kMostSpunAtNormal{60'000};
// Spun waits this long or longer are now and then slept, to measure; shorter ones are always
// spun: a sleep of a few microseconds wakes tens late, a fast bus's steps a quarter slower.
constexpr std::chrono::nanoseconds kProbedFrom{100'000};

// How late a sleep wakes, the figure the spun stretch must cover: the 90th percentile of the
// last sleeps' lateness (a lateness beyond it makes that wait longer, never shorter), a little
// over it for the time the spin itself needs to see the deadline.
class WakeLateness {
  public:
    std::chrono::nanoseconds margin() const { return margin_; }
    // Whether a wait too short to sleep in is to be slept all the same, to measure: one in
    // kProbeEvery.
    bool probeDue() { return ++spun_ % kProbeEvery == 0; }
    void sleptLate(std::chrono::nanoseconds late) {
        recent_[next_++ % recent_.size()] = late.count();
        filled_ = std::min(filled_ + 1, recent_.size());
        std::array<std::int64_t, kKept> sorted = recent_;
        const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(filled_);
        const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(filled_ * 9 / 10);
        std::nth_element(sorted.begin(), at, end);
        margin_ = std::clamp(std::chrono::nanoseconds(*at) + kOver, kLeast, kMost);
    }

  private:
    static constexpr std::size_t kKept = 64;
    static constexpr std::uint64_t kProbeEvery = 16;
    static constexpr std::chrono::nanoseconds kOver{10'000};
    static constexpr std::chrono::nanoseconds kLeast{20'000};
    // Past this a sleep is no use for the bus's waits: they are spun.
    static constexpr std::chrono::nanoseconds kMost{3'000'000};
    std::array<std::int64_t, kKept> recent_{};
    std::size_t filled_ = 0;
    std::size_t next_ = 0;
    std::uint64_t spun_ = 0;
    // Before any sleep was measured: what Linux with the least timer slack gives on a quiet
    // machine, and a scheduler tick elsewhere.
#if defined(__linux__)
    std::chrono::nanoseconds margin_{100'000};
#else
    std::chrono::nanoseconds margin_{1'500'000};
#endif
};

thread_local WakeLateness lateness;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

#if defined(_WIN32)
// The high-resolution waitable timer (Windows 10 1803 on), where there is one: it wakes within
// a few tens of microseconds instead of at the next 1 ms tick.
HANDLE highResolutionTimer() {
    thread_local HANDLE timer = CreateWaitableTimerExW(
        nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    return timer;
}
#endif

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
#elif defined(_WIN32)
    const auto left = wakeAt - Clock::now();
    if (left <= Clock::duration::zero()) return;
    if (HANDLE timer = highResolutionTimer()) {
        LARGE_INTEGER due{};
        // Relative, in 100 ns units, negative.
        due.QuadPart = -std::max<LONGLONG>(
            1, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() / 100);
        if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) &&
            WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0) {
            while (Clock::now() < wakeAt) std::this_thread::yield();
            return;
        }
    }
    std::this_thread::sleep_until(wakeAt);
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
    // 1 ms scheduler ticks instead of 15.6 ms, for sleeps without the high-resolution timer.
    static const bool once = (timeBeginPeriod(1), true);
    (void)once;
#endif
}

std::int64_t sleepMarginNs() {
    return lateness.margin().count();
}

void preciseDelay(double ms) {
    if (!(ms > 0.0)) return;
    const auto start = Clock::now();
    const double clamped = std::fmin(ms, kMaxMs);
    const auto span = std::chrono::nanoseconds(nsAtLeastMs(clamped));
    const auto deadline = start + span;
    if (span >= kSleptWhole) {
        sleepUntil(deadline);
        return;
    }
    const ShortWait plan = shortWait(span, lateness.margin(), realtimeGranted(),
                                     [] { return lateness.probeDue(); });
    if (plan.slept) {
        const auto wakeAt = deadline - plan.spun;
        sleepUntil(wakeAt);
        lateness.sleptLate(std::max(Clock::now() - wakeAt, Clock::duration::zero()));
    }
    while (Clock::now() < deadline) cpuRelax();
}

// Slept but for the stretch a sleep may wake late by, that stretch spun: the processor is the
// rest of the machine's most of the time, and the scheduler favours a thread that slept. A wait
// no longer than that stretch is spun whole, but now and then (from kProbedFrom on) slept
// instead, so that the stretch comes down again once the machine's load that made sleeps late is
// gone. At normal priority no more than kMostSpunAtNormal is spun.
ShortWait shortWait(std::chrono::nanoseconds span, std::chrono::nanoseconds lateness,
                    bool realtime, const std::function<bool()>& probeDue) {
    const auto margin = realtime ? lateness : std::min(lateness, kMostSpunAtNormal);
    if (span > margin) return {true, margin};
    if (span >= kProbedFrom && probeDue()) return {true, std::chrono::nanoseconds::zero()};
    return {false, span};
}

}  // namespace os
