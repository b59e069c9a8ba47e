// Channels per second of a medium-wave sweep on the simulated board in real time, against the
// limit the bus sets: per channel the tune frame, the chip's tune time and the status frame.
#include <chrono>
#include <cstdio>

#include "app/sweep.h"
#include "line/bus_cost.h"
#include "line/i2c_bus.h"
#include "receiver/receiver.h"
#include "sim/sim_board.h"

int main() {
    sim::BoardConfig config;
    config.clock = sim::SimClock::Mode::RealTime;
    sim::SimBoard board(config);
    const app::SweepPlan plan = *app::parseSweepPlan("AM:531-1602:9").plan;

    std::int64_t startNs = 0;
    app::SweepSetup setup;
    setup.nowNs = [&board] { return board.clock().nowNs(); };
    setup.onBandStarted = [&] { startNs = board.clock().nowNs(); };
    const app::SweepResult result = app::runSweep(board, plan, setup);
    const double seconds = static_cast<double>(board.clock().nowNs() - startNs) / 1e9;
    const double measured = static_cast<double>(result.rows.size()) / seconds;

    const auto ms = [](auto sequence) { return line::busCostOf(sequence).msAt(0); };
    const double tuneMs =
        ms([](line::LineInterface& l) { receiver::Receiver(l).AM_Tune_Freq(1000); });
    const double statusMs =
        ms([](line::LineInterface& l) { receiver::Receiver(l).AM_Tune_Status(); });
    const double pollMs =
        ms([](line::LineInterface& l) { receiver::Receiver(l).Get_Int_Status(); });
    // What of one GET_INT_STATUS poll must come after the tune has ended: the chip takes its
    // status byte at the read address's acknowledge, so the pause after it, the byte, the NAK
    // and the STOP.
    const double pollTailMs = line::I2cBus::kAckPauseMs + ms([](line::LineInterface& l) {
                                  line::I2cBus bus(l);
                                  bus.i2cIn();
                                  bus.i2cNak();
                                  bus.i2cStop();
                              });
    const double chipMs = static_cast<double>(sim::ChipTiming{}.amChannelNs) / 1e6;
    const double limit = 1000.0 / (tuneMs + chipMs + statusMs);
    const double confirmedLimit = 1000.0 / (tuneMs + chipMs + pollTailMs + statusMs);

    std::printf("sweep %s: %zu channels in %.2f s after the start-up, status %d\n", "AM:531-1602:9",
                result.rows.size(), seconds, result.status);
    std::printf(
        "bus per channel: tune frame %.1f ms + chip's tune %.1f ms + status frame %.1f ms "
        "= %.1f ms (one GET_INT_STATUS poll: %.1f ms)\n",
        tuneMs, chipMs, statusMs, tuneMs + chipMs + statusMs, pollMs);
    std::printf("channels per second: measured %.2f, limit %.2f, %.1f %% of the limit\n", measured,
                limit, 100.0 * measured / limit);
    std::printf(
        "with the tune confirmed complete (the %.1f ms of one poll after the chip's tune): limit "
        "%.2f, %.1f %% of it\n",
        pollTailMs, confirmedLimit, 100.0 * measured / confirmedLimit);
    return result.status;
}
