/*
 * Keeps the board's time in one of two ways: a counter that delays and line-call times push
 * forward at once, or the monotonic clock, where the same calls really wait.
 */
#include "sim/sim_clock.h"

#include <cmath>

#include "os/precise_wait.h"
#include "os/time_units.h"

namespace sim {

namespace {
constexpr double kMaxDelayMs = 24.0 * 3600.0 * 1000.0;
}

SimClock::SimClock(Mode mode) : mode_(mode), origin_(std::chrono::steady_clock::now()) {}

std::int64_t SimClock::nowNs() const {
    if (mode_ == Mode::Virtual) return virtualNs_;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                origin_)
        .count();
}

void SimClock::delay(double ms) {
    // Written as a negation because a NaN fails every comparison and so leaves here too.
    if (!(ms > 0.0)) return;
    if (mode_ == Mode::RealTime) {
        os::preciseDelay(ms);
        return;
    }
    // An infinite or huge wait is cut to one day before it becomes whole nanoseconds.
    advance(os::nsAtLeastMs(std::fmin(ms, kMaxDelayMs)));
}

void SimClock::advance(std::int64_t ns) {
    virtualNs_ = later(virtualNs_, ns);
}

void SimClock::spend(std::int64_t ns) {
    if (ns <= 0) return;
    if (mode_ == Mode::RealTime) {
        os::preciseDelay(os::msOfNs(ns));
        return;
    }
    advance(ns);
}

}  // namespace sim
