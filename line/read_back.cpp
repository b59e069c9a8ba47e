#include "line/read_back.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "line/i2c_bus.h"

namespace line {
namespace {

constexpr double kPollMs = 0.1;  // between two CTS reads while waiting for an edge
constexpr int kEdges = 8;
constexpr int kClearingClocks = 9;
// An adapter reports its inputs once a poll period (1 ms on USB full speed): edges started
// 0.13 ms apart from one another meet its poll at different points of it.
constexpr double kStaggerMs = 0.13;
constexpr std::int64_t kRoundNs = 100'000;  // the delay is kept in steps of 0.1 ms
constexpr double kMargin = 1.1;

struct Seen {
    bool followed = false;
    bool atOnce = false;       // the first read showed it
    std::int64_t afterNs = 0;  // from the change to the start of the read that showed it
};

// Reads CTS until it shows `on` or the bound passes.
Seen awaitCts(LineInterface& line, bool on, std::int64_t changedNs) {
    for (bool first = true;; first = false) {
        const std::int64_t readAt = line.nowNs();
        if ((line.CTS() != 0) == on) return {true, first, readAt - changedNs};
        if (readAt - changedNs > kReadBackBoundNs) return {};
        line.DELAY(kPollMs);
    }
}

// The wait that covers every edge: the edges fall anywhere in the adapter's poll period, so the
// slowest seen is raised by the spread's share of one edge (the estimate of a uniform range's
// top from its samples), then by a tenth, then to the next 0.1 ms.
std::int64_t delayOf(const std::vector<std::int64_t>& edges) {
    const auto [low, high] = std::minmax_element(edges.begin(), edges.end());
    const double spread =
        edges.size() > 1 ? static_cast<double>(*high - *low) / static_cast<double>(edges.size() - 1)
                         : 0.0;
    const double ns = (static_cast<double>(*high) + spread) * kMargin;
    return static_cast<std::int64_t>(std::ceil(ns / kRoundNs)) * kRoundNs;
}

}  // namespace

ReadBack measureReadBack(LineInterface& line) {
    ReadBack r;
    r.measured = true;
    std::int64_t callsNs = 0;
    int calls = 0;
    // One DTR change, timed; gives when it was done.
    const auto sda = [&](int pull) {
        const std::int64_t before = line.nowNs();
        line.DTR(pull);
        const std::int64_t after = line.nowNs();
        callsNs += after - before;
        ++calls;
        return after;
    };
    const auto done = [&] {
        r.lineCallNs = calls > 0 ? callsNs / calls : 0;
        line.setReadBack(r);
        return r;
    };
    const auto notFollowing = [&](bool stuckOn) {
        r.follows = false;
        r.stuckOn = stuckOn;
        if (!stuckOn) sda(0);
        return done();
    };

    // A late CTS replays the line's past in order. Each level is held until CTS shows it, so the
    // next change that CTS shows is the one just made, never an older level of the same sense.
    // The open left SDA pulled low (DTR on): CTS must show that first, or a level from before
    // the open could pass for the next edge.
    line.RTS(1);  // SCL low (it opened so on most ports): SDA may change freely from here on
    line.DTR(1);
    if (!awaitCts(line, true, line.nowNs()).followed) return notFollowing(false);
    Seen free = awaitCts(line, false, sda(0));
    for (int clock = 0; !free.followed && clock < kClearingClocks; ++clock) {
        // Something holds SDA low: a chip in the middle of a byte it sends. One clock moves it
        // to its next bit; the acknowledge slot, left released, ends its read.
        line.RTS(0);
        line.DELAY(I2cBus::kStepMs);
        line.RTS(1);
        line.DELAY(I2cBus::kStepMs);
        ++r.clearingClocks;
        free = awaitCts(line, false, line.nowNs());
    }
    if (!free.followed) return notFollowing(true);

    std::vector<std::int64_t> edges;
    bool allAtOnce = true;
    for (int edge = 0; edge < kEdges; ++edge) {
        const bool pull = edge % 2 == 0;
        const Seen seen = awaitCts(line, pull, sda(pull ? 1 : 0));
        if (!seen.followed) return notFollowing(!pull);
        edges.push_back(seen.afterNs);
        r.edges = static_cast<int>(edges.size());
        allAtOnce = allAtOnce && seen.atOnce;
        if (allAtOnce && edge == 1) break;  // it follows at once: nothing to wait for
        if (!allAtOnce) line.DELAY(kStaggerMs * (edge + 1));
    }
    r.fastestNs = *std::min_element(edges.begin(), edges.end());
    r.slowestNs = *std::max_element(edges.begin(), edges.end());
    r.delayNs = allAtOnce ? 0 : delayOf(edges);
    return done();
}

std::int16_t ctsAfter(LineInterface& line, std::int64_t sdaMovedNs) {
    const std::int64_t delayNs = line.readBack().delayNs;
    if (delayNs > 0) {
        const std::int64_t waited = line.nowNs() - sdaMovedNs;
        if (waited < delayNs) line.DELAY(static_cast<double>(delayNs - waited) / 1e6);
    }
    return line.CTS();
}

}  // namespace line
