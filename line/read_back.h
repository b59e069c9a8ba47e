#pragma once

#include <cstdint>

#include "line/line_interface.h"

namespace line {

// An edge of SDA that CTS has not shown after this long never will, ns.
inline constexpr std::int64_t kReadBackBoundNs = 40'000'000;

// Measures how long the port's CTS takes to follow SDA, right after it opened, and keeps the
// result on the port (setReadBack). SCL is held low all along, so no chip sees a START or STOP.
// Every level is held until CTS shows it:
//   1. SDA pulled low, as the open left it, until CTS shows it (never: CTS is not wired).
//   2. SDA released. A chip that still holds it from a transfer cut short is clocked out: up to
//      nine SCL clocks with SDA released, until CTS shows SDA high (the bus clear of I2C).
//   3. SDA pulled low and released, edge by edge, CTS read until it follows; a port that follows
//      at the first read on both of the first two edges is done there. Otherwise eight edges,
//      spread over an adapter's status poll, and the delay is set above the slowest of them.
// An edge that CTS does not follow within kReadBackBoundNs ends it: the port does not follow.
// Leaves SCL low and SDA released; a STOP brings the bus to idle from there.
ReadBack measureReadBack(LineInterface& line);

// CTS, read no earlier than the port's read-back delay after `sdaMovedNs` (on line.nowNs()),
// waiting out what is left of it. With no delay it reads at once.
std::int16_t ctsAfter(LineInterface& line, std::int64_t sdaMovedNs);

}  // namespace line
