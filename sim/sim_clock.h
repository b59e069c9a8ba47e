#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

namespace sim {

// a + b for times in ns, stopping at the end of the range instead of wrapping (b >= 0).
constexpr std::int64_t later(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t kEnd = std::numeric_limits<std::int64_t>::max();
    return b > kEnd - a ? kEnd : a + b;
}

// The board's time, in nanoseconds since the board was built. Virtual: DELAY advances it at once
// (tests). Real time: it follows the monotonic clock and DELAY really waits (the interactive
// bench).
class SimClock {
  public:
    enum class Mode { Virtual, RealTime };

    explicit SimClock(Mode mode);

    std::int64_t nowNs() const;
    // Waits `ms` milliseconds of board time; zero, negative and NaN do nothing. Virtual time
    // stops at the end of its range (some 292 years) instead of wrapping.
    void delay(double ms);
    // Time a line call takes on a slow adapter: moves virtual time on, or spins in real time.
    void spend(std::int64_t ns);

  private:
    void advance(std::int64_t ns);  // virtual time only

    Mode mode_;
    std::int64_t virtualNs_ = 0;
    std::chrono::steady_clock::time_point origin_;
};

}  // namespace sim
