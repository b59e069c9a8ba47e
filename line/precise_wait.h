#pragma once

#include <cstdint>

namespace line {

// The monotonic clock the waits run on, ns from an arbitrary start.
std::int64_t monotonicNs();

// Waits at least `ms` milliseconds on the monotonic clock and as little beyond that as the
// machine allows: most of a long wait is slept, the last stretch (and every short wait, such
// as the 0.2 ms bus step) is spun, since a plain sleep overshoots by tens of microseconds.
// Zero, negative and NaN return at once; absurdly long waits are capped at one day.
void preciseDelay(double ms);

// Asks the OS to wake sleeping timers of this thread as exactly as it can (Linux timer slack).
void tightenTimerSlack();

}  // namespace line
