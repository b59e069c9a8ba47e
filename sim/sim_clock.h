#pragma once

#include <chrono>
#include <cstdint>

namespace sim {

// The board's time, in nanoseconds since the board was built. Virtual: DELAY advances it at once
// (tests). Real time: it follows the monotonic clock and DELAY really waits (the interactive
// bench).
class SimClock {
  public:
    enum class Mode { Virtual, RealTime };

    explicit SimClock(Mode mode);

    Mode mode() const { return mode_; }
    std::int64_t nowNs() const;
    // Waits `ms` milliseconds of board time; zero, negative and NaN do nothing.
    void delay(double ms);
    // Time a line call takes on a slow adapter: moves virtual time on, or spins in real time.
    void spend(std::int64_t ns);

  private:
    Mode mode_;
    std::int64_t virtualNs_ = 0;
    std::chrono::steady_clock::time_point origin_;
};

}  // namespace sim
