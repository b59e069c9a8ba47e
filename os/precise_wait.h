#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace os {

// The monotonic clock the waits run on, ns from an arbitrary start.
std::int64_t monotonicNs();

// Waits at least `ms` milliseconds on the monotonic clock and as little beyond that as the
// machine allows. A wait of 10 ms or more is slept whole. A shorter one (the bus's steps and
// acknowledge pauses) is slept but for its last stretch, which is spun: as long as a sleep wakes
// late on this machine (sleepMarginNs, kept up from the last sleeps as they come back); a wait
// shorter than that is spun whole. Zero, negative and NaN return at once; absurdly long waits
// are capped at one day.
void preciseDelay(double ms);

// How a wait shorter than 10 ms of `span` goes, where a sleep wakes `lateness` late: slept until
// the last `spun` of it, or spun whole (`slept` false). `probeDue` is asked where a wait could
// be slept whole to measure the lateness again, and says whether one is due now.
struct ShortWait {
    bool slept;
    std::chrono::nanoseconds spun;
};
ShortWait shortWait(std::chrono::nanoseconds span, std::chrono::nanoseconds lateness,
                    bool realtime, const std::function<bool()>& probeDue);

// The stretch of a short wait spun on this thread now, ns: how late its sleeps have woken.
std::int64_t sleepMarginNs();

// Asks the OS to wake sleeping timers of this thread as exactly as it can (Linux timer slack).
void tightenTimerSlack();

}  // namespace os
