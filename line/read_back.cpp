#include "line/read_back.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "line/i2c_bus.h"
#include "os/time_units.h"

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

// Reads CTS until it shows `on` or the bound passes. A change the second read shows counts as
// at once: a board's own edges (a rise through the pull-ups, the level shifter) take
// microseconds, which every bus step waits out; an adapter that reports CTS late is a
// millisecond late.
Seen awaitCts(LineInterface& line, bool on, std::int64_t changedNs, CallTimes& times) {
    for (int read = 0;; ++read) {
        const std::int64_t readAt = line.nowNs();
        const bool cts = line.CTS() != 0;
        times.readsNs += line.nowNs() - readAt;
        ++times.reads;
        if (cts == on) return {true, read < 2, readAt - changedNs};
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

// One measurement in progress: the line, what it has found, and the time its line calls took.
class Measurement {
  public:
    explicit Measurement(LineInterface& line) : line_(line) { r_.measured = true; }

    // 1. SDA pulled low, as the open left it, held until CTS shows it. A late CTS replays the
    //    line's past in order; with each level held until CTS shows it, the next change CTS shows
    //    is the one just made, never an older level of the same sense. SCL goes low first (most
    //    ports open so): SDA may change freely from there on. False: CTS is not wired.
    bool syncToOpenLevel() {
        line_.RTS(1);
        line_.DTR(1);
        return awaitSda(true, line_.nowNs()).followed;
    }

    // 2. SDA released, until CTS shows it high. Something that holds it low is a chip in the
    //    middle of a byte it sends: each SCL clock moves it to its next bit, and the acknowledge
    //    slot, left released, ends its read (I2C's bus clear, nine clocks at most). False: SDA
    //    stays low.
    bool releaseSda() {
        Seen free = awaitSda(false, sda(0));
        for (int clock = 0; !free.followed && clock < kClearingClocks; ++clock) {
            line_.RTS(0);
            line_.DELAY(I2cBus::kStepMs);
            line_.RTS(1);
            line_.DELAY(I2cBus::kStepMs);
            ++r_.clearingClocks;
            free = awaitSda(false, line_.nowNs());
        }
        return free.followed;
    }

    // 3. SDA pulled low and released, edge by edge, CTS read until it follows. A port that
    //    follows at the first read on both of the first two edges is done there; otherwise eight
    //    edges, each started a share of the slowest so far later, so that they meet the adapter's
    //    poll at points spread over its whole period. Gives the edge that CTS did not follow:
    //    -1 for none.
    int timeEdges() {
        bool allAtOnce = true;
        for (int edge = 0; edge < kEdges; ++edge) {
            const bool pull = edge % 2 == 0;
            const Seen seen = awaitSda(pull, sda(pull ? 1 : 0));
            if (!seen.followed) return edge;
            edges_.push_back(seen.afterNs);
            r_.edges = static_cast<int>(edges_.size());
            allAtOnce = allAtOnce && seen.atOnce;
            if (allAtOnce && edge == 1) break;  // it follows at once: nothing to wait for
            if (!allAtOnce) {
                const std::int64_t slowest = *std::max_element(edges_.begin(), edges_.end());
                line_.DELAY(os::msOfNs(slowest) * (edge + 1) / kStaggerParts);
            }
        }
        r_.fastestNs = *std::min_element(edges_.begin(), edges_.end());
        r_.slowestNs = *std::max_element(edges_.begin(), edges_.end());
        r_.delayNs = allAtOnce ? 0 : delayOf(edges_);
        return -1;
    }

    // CTS did not follow: stuck on (SDA held low), or off. SDA is left released.
    ReadBack notFollowing(bool stuckOn) {
        r_.follows = false;
        r_.stuckOn = stuckOn;
        if (!stuckOn) sda(0);
        return done();
    }

    // The result, kept on the port.
    ReadBack done() {
        r_.lineCallNs = times_.changes > 0 ? times_.changesNs / times_.changes : 0;
        r_.ctsReadNs = times_.reads > 0 ? times_.readsNs / times_.reads : 0;
        line_.setReadBack(r_);
        return r_;
    }

  private:
    // One DTR change, timed; gives when it was done.
    std::int64_t sda(int pull) {
        const std::int64_t before = line_.nowNs();
        line_.DTR(pull);
        const std::int64_t after = line_.nowNs();
        times_.changesNs += after - before;
        ++times_.changes;
        return after;
    }
    Seen awaitSda(bool low, std::int64_t changedNs) {
        return awaitCts(line_, low, changedNs, times_);
    }

    LineInterface& line_;
    ReadBack r_;
    CallTimes times_;
    std::vector<std::int64_t> edges_;
};

}  // namespace

ReadBack measureReadBack(LineInterface& line) {
    // Timed at the priority the bus runs at: a busy machine would stretch the edges, and every
    // read after would wait for a delay the port does not have.
    struct Held {
        LineInterface& line;
        explicit Held(LineInterface& l) : line(l) { line.holdBusPriority(true); }
        ~Held() { line.holdBusPriority(false); }
    } held(line);
    Measurement m(line);
    if (!m.syncToOpenLevel()) return m.notFollowing(false);
    if (!m.releaseSda()) return m.notFollowing(true);
    const int lost = m.timeEdges();
    // An edge that pulled SDA low and never showed leaves CTS off; a release that never showed,
    // CTS on.
    if (lost >= 0) return m.notFollowing(lost % 2 != 0);
    return m.done();
}

std::int16_t ctsAfter(LineInterface& line, std::int64_t sdaMovedNs) {
    const std::int64_t delayNs = line.readBack().delayNs;
    if (delayNs > 0) {
        const std::int64_t waited = line.nowNs() - sdaMovedNs;
        if (waited < delayNs) line.DELAY(os::msOfNs(delayNs - waited));
    }
    return line.CTS();
}

}  // namespace line
