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
// An adapter reports its inputs once a poll period (1 ms on USB full speed, 16 ms for an FTDI
// latency timer). The edge after a late one starts a further eighth of the slowest edge so far
// later, so that the edges meet the poll at points spread over its whole period.
constexpr int kStaggerParts = kEdges;
constexpr std::int64_t kRoundNs = 100'000;  // the delay is kept in steps of 0.1 ms

struct Seen {
    bool followed = false;
    bool atOnce = false;       // the first read showed it
    std::int64_t afterNs = 0;  // from the change to the start of the read that showed it
};

// The time of the line calls made while measuring.
struct CallTimes {
    std::int64_t changesNs = 0;
    int changes = 0;
    std::int64_t readsNs = 0;
    int reads = 0;
};

// Reads CTS until it shows `on` or the bound passes.
Seen awaitCts(LineInterface& line, bool on, std::int64_t changedNs, CallTimes& times) {
    for (bool first = true;; first = false) {
        const std::int64_t readAt = line.nowNs();
        const bool cts = line.CTS() != 0;
        times.readsNs += line.nowNs() - readAt;
        ++times.reads;
        if (cts == on) return {true, first, readAt - changedNs};
        if (readAt - changedNs > kReadBackBoundNs) return {};
        line.DELAY(kPollMs);
    }
}

// The wait that covers every edge: the edges fall anywhere in the adapter's poll period, so the
// slowest seen is raised by the spread's share of one edge (the estimate of a uniform range's
// top from its samples), then to the next 0.1 ms. Each edge is already seen up to one read
// (0.1 ms) after it showed.
std::int64_t delayOf(const std::vector<std::int64_t>& edges) {
    const auto [low, high] = std::minmax_element(edges.begin(), edges.end());
    const double spread =
        edges.size() > 1 ? static_cast<double>(*high - *low) / static_cast<double>(edges.size() - 1)
                         : 0.0;
    const double ns = static_cast<double>(*high) + spread;
    return static_cast<std::int64_t>(std::ceil(ns / kRoundNs)) * kRoundNs;
}

}  // namespace

ReadBack measureReadBack(LineInterface& line) {
    ReadBack r;
    r.measured = true;
    CallTimes times;
    // One DTR change, timed; gives when it was done.
    const auto sda = [&](int pull) {
        const std::int64_t before = line.nowNs();
        line.DTR(pull);
        const std::int64_t after = line.nowNs();
        times.changesNs += after - before;
        ++times.changes;
        return after;
    };
    const auto awaitSda = [&](bool low, std::int64_t changedNs) {
        return awaitCts(line, low, changedNs, times);
    };
    const auto done = [&] {
        r.lineCallNs = times.changes > 0 ? times.changesNs / times.changes : 0;
        r.ctsReadNs = times.reads > 0 ? times.readsNs / times.reads : 0;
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
    if (!awaitSda(true, line.nowNs()).followed) return notFollowing(false);
    Seen free = awaitSda(false, sda(0));
    for (int clock = 0; !free.followed && clock < kClearingClocks; ++clock) {
        // Something holds SDA low: a chip in the middle of a byte it sends. One clock moves it
        // to its next bit; the acknowledge slot, left released, ends its read.
        line.RTS(0);
        line.DELAY(I2cBus::kStepMs);
        line.RTS(1);
        line.DELAY(I2cBus::kStepMs);
        ++r.clearingClocks;
        free = awaitSda(false, line.nowNs());
    }
    if (!free.followed) return notFollowing(true);

    std::vector<std::int64_t> edges;
    bool allAtOnce = true;
    for (int edge = 0; edge < kEdges; ++edge) {
        const bool pull = edge % 2 == 0;
        const Seen seen = awaitSda(pull, sda(pull ? 1 : 0));
        if (!seen.followed) return notFollowing(!pull);
        edges.push_back(seen.afterNs);
        r.edges = static_cast<int>(edges.size());
        allAtOnce = allAtOnce && seen.atOnce;
        if (allAtOnce && edge == 1) break;  // it follows at once: nothing to wait for
        if (!allAtOnce) {
            const std::int64_t slowest = *std::max_element(edges.begin(), edges.end());
            line.DELAY(static_cast<double>(slowest) / 1e6 * (edge + 1) / kStaggerParts);
        }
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
