#pragma once

#include <cmath>
#include <cstdint>

// The bench keeps times in two units: waits are asked for in milliseconds (a double, as DELAY
// takes them), clocks read in whole nanoseconds; people read seconds. These are the conversions.
namespace os {

inline constexpr std::int64_t kNsPerMs = 1'000'000;

// A time in ms as whole ns, to the nearest: deadlines and bounds.
inline std::int64_t nsOfMs(double ms) {
    return std::llround(ms * static_cast<double>(kNsPerMs));
}
// A wait in ms as whole ns, rounded up: a wait ends no earlier than it was asked to.
inline std::int64_t nsAtLeastMs(double ms) {
    return static_cast<std::int64_t>(std::ceil(ms * static_cast<double>(kNsPerMs)));
}
inline double msOfNs(std::int64_t ns) {
    return static_cast<double>(ns) / static_cast<double>(kNsPerMs);
}
inline double secondsOfNs(std::int64_t ns) {
    return static_cast<double>(ns) / 1e9;
}

}  // namespace os
