#pragma once

// What the benchmarks share: the simulated board behind an adapter in real time, a sweep on it
// timed from the band's start, and an adapter's pace for the bus's arithmetic.
#include <algorithm>
#include <optional>
#include <string_view>

#include "line/adapters.h"
#include "line/bus_cost.h"
#include "os/time_units.h"
#include "modes/probe/pace_search.h"
#include "modes/sweep/sweep.h"
#include "receiver/port_session.h"
#include "sim/ftdi_chip.h"
#include "sim/sim_board.h"

namespace bench {

inline sim::BoardConfig boardBehind(const line::AdapterProfile& adapter,
                                    sim::SimClock::Mode clock = sim::SimClock::Mode::RealTime) {
    sim::BoardConfig config;
    config.adapter = adapter;
    config.clock = clock;
    return config;
}

// The simulated board as the program drives it through the adapter `name`: behind a serial
// adapter its own lines at that adapter's pace, behind an FTDI chip in bit-bang (the -sync ones)
// the chip's model and the line on it.
class BoardBehind {
  public:
    explicit BoardBehind(std::string_view name,
                         sim::SimClock::Mode clock = sim::SimClock::Mode::RealTime)
        : board_(configOf(name, clock)) {
        if (const line::BitBangAdapter* b = line::bitBangAdapterNamed(name)) {
            ftdi_.emplace(board_, *line::ftdiChipNamed(b->chip), kPort);
        }
    }
    sim::SimBoard& board() { return board_; }
    line::LineInterface& line() {
        return ftdi_ ? static_cast<line::LineInterface&>(ftdi_->line) : board_;
    }
    std::int64_t nowNs() const { return board_.nowNs(); }

    static constexpr int kPort = 2;  // where the board is found, as a default BoardConfig has it

  private:
    static sim::BoardConfig configOf(std::string_view name, sim::SimClock::Mode clock) {
        const line::AdapterProfile* serial = line::adapterNamed(name);
        return boardBehind(serial ? *serial : line::kBuiltInUart, clock);
    }
    sim::SimBoard board_;
    std::optional<sim::BitBangBoard> ftdi_;
};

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

// A sweep on the board behind the adapter `name` in real time, at `stepMs`.
inline Swept sweepBehind(std::string_view name, const char* plan,
                         double stepMs = line::kStandardStepMs) {
    BoardBehind behind(name);
    std::int64_t startNs = 0;
    modes::SweepSetup setup;
    setup.paceOf = paceAt(stepMs);
    setup.onBandStarted = [&] { startNs = behind.nowNs(); };
    Swept s{modes::runSweep(behind.line(), *modes::parseSweepPlan(plan).plan, setup), 0};
    s.seconds = os::secondsOfNs(behind.nowNs() - startNs);
    return s;
}

// The probe's recommendation for the board behind the adapter `name`, searched on the board's
// own clock.
inline double recommendedStep(std::string_view name) {
    BoardBehind behind(name, sim::SimClock::Mode::Virtual);
    receiver::PortSession session(behind.line(), {BoardBehind::kPort});
    return modes::searchPace(session).recommended.stepMs();
}

}  // namespace bench
