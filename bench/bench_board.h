#pragma once

// What the benchmarks share: the simulated board behind an adapter in real time, a sweep on it
// timed from the band's start, and an adapter's pace for the bus's arithmetic.
#include <algorithm>

#include "line/adapters.h"
#include "line/bus_cost.h"
#include "os/time_units.h"
#include "modes/sweep/sweep.h"
#include "receiver/port_session.h"
#include "sim/sim_board.h"

namespace bench {

inline sim::BoardConfig boardBehind(const line::AdapterProfile& adapter,
                                    sim::SimClock::Mode clock = sim::SimClock::Mode::RealTime) {
    sim::BoardConfig config;
    config.adapter = adapter;
    config.clock = clock;
    return config;
}

// The adapter's own pace: its line calls, its CTS reads and how late its CTS is at worst.
inline line::PortTiming paceOf(const line::AdapterProfile& a) {
    const std::int64_t late = a.cts == line::CtsReport::Cached ? a.ctsReportNs + a.ctsPollNs : 0;
    return {a.lineCallNs, late, a.ctsReadNs, {}};
}

struct Swept {
    modes::SweepResult result;
    double seconds = 0;  // from the band's start-up to the last channel
    double perSecond() const { return static_cast<double>(result.rows.size()) / seconds; }
    double msPerChannel() const {
        return 1000.0 * seconds / static_cast<double>(std::max<std::size_t>(result.rows.size(), 1));
    }
};

// The pace of a step the benchmarks name, for every port.
inline receiver::PaceOf paceAt(double stepMs) {
    return receiver::paceAlways(line::BusPace::ofStep(stepMs).value_or(line::BusPace{}));
}

// A sweep on the board behind `adapter` in real time, at `stepMs`.
inline Swept sweepBehind(const line::AdapterProfile& adapter, const char* plan,
                         double stepMs = line::kStandardStepMs) {
    sim::SimBoard board(boardBehind(adapter));
    std::int64_t startNs = 0;
    modes::SweepSetup setup;
    setup.paceOf = paceAt(stepMs);
    setup.onBandStarted = [&] { startNs = board.clock().nowNs(); };
    Swept s{modes::runSweep(board, *modes::parseSweepPlan(plan).plan, setup), 0};
    s.seconds = os::secondsOfNs(board.clock().nowNs() - startNs);
    return s;
}

}  // namespace bench
