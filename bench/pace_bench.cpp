// What a faster bus buys on a built-in UART (the 16550 profile) at the step the probe recommends
// for the simulated board, each against the chip's own limit, in real time: a sweep channel
// within 1.3 times the chip's tune (FM 60 ms, AM 80 ms) with the rows of the standard pace, the
// watch at 40 readings a second or more, RDS with every group the station sends (no GRPLOST).
// Then on every adapter profile: the step its probe recommends, and that a sweep at it is no
// slower than at the standard pace. Exit status 1 where a goal is missed.
//   pace_bench [RDS seconds, 60 unless given]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_board.h"
#include "line/adapters.h"
#include "line/bus_pace.h"
#include "line/port_text.h"
#include "os/time_units.h"
#include "modes/probe/pace_search.h"
#include "modes/rds/rds_reading.h"
#include "modes/sweep/sweep.h"
#include "modes/watch/watch.h"
#include "rds/group.h"
#include "receiver/port_session.h"
#include "sim/sim_board.h"

namespace {

using bench::boardBehind;
using bench::recommendedStep;

bool sameRows(const modes::SweepResult& a, const modes::SweepResult& b) {
    if (a.rows.size() != b.rows.size()) return false;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const auto& x = a.rows[i].readings;
        const auto& y = b.rows[i].readings;
        if (x.Freq != y.Freq || x.RSSI != y.RSSI || x.SNR != y.SNR || x.AntCap != y.AntCap)
            return false;
    }
    return true;
}

double watchRate(double stepMs, double seconds) {
    sim::SimBoard board(boardBehind(line::kBuiltInUart));
    modes::BusSetup setup;
    setup.paceOf = bench::paceAt(stepMs);
    modes::Watch watch(
        board, {receiver::Band::Fm, 9140}, [&board] { return board.clock().nowNs(); }, setup);
    if (watch.start() != 0) return 0;
    const std::int64_t startNs = board.clock().nowNs();
    const std::int64_t untilNs = startNs + os::nsOfMs(seconds * 1000);
    long readings = 0;
    modes::WatchReading r;
    while (board.clock().nowNs() < untilNs && watch.next(r)) ++readings;
    return static_cast<double>(readings) / os::secondsOfNs(board.clock().nowNs() - startNs);
}

modes::RdsReading rdsAt(double stepMs, double seconds) {
    sim::SimBoard board(boardBehind(line::kBuiltInUart));
    modes::RdsSetup setup;
    setup.paceOf = bench::paceAt(stepMs);
    setup.channel = {receiver::Band::Fm, 9140};
    setup.seconds = seconds;
    return modes::runRds(board, setup);
}

}  // namespace

int main(int argc, char** argv) {
    const double rdsSeconds = argc > 1 ? std::atof(argv[1]) : 60;
    int status = 0;
    const auto goal = [&status](bool met) {
        if (!met) status = 1;
        return met ? "met" : "MISSED";
    };
    const double step = recommendedStep(line::kBuiltInUart.name);
    std::printf("16550: the probe recommends %g ms steps (standard: %g ms)\n\n", step,
                line::kStandardStepMs);

    struct Band {
        const char* plan;
        double chipMs;
    };
    for (const Band& b : {Band{"AM:531-1602:9", 80}, Band{"FM:88-93:0.1", 60}}) {
        const bench::Swept standard =
            bench::sweepBehind(line::kBuiltInUart.name, b.plan, line::kStandardStepMs);
        const bench::Swept fast = bench::sweepBehind(line::kBuiltInUart.name, b.plan, step);
        const double ratio = fast.msPerChannel() / b.chipMs;
        std::printf(
            "sweep %-14s %zu channels: %.1f ms a channel at %g ms, %.1f ms at %g ms; chip's tune "
            "%.0f ms: %.2f times it (goal 1.3: %s); same rows: %s\n",
            b.plan, fast.result.rows.size(), standard.msPerChannel(), line::kStandardStepMs,
            fast.msPerChannel(), step, b.chipMs, ratio,
            goal(ratio <= 1.3 && fast.result.status == 0),
            goal(sameRows(standard.result, fast.result)));
    }

    const double watchStandard = watchRate(line::kStandardStepMs, 5);
    const double watchFast = watchRate(step, 5);
    std::printf("watch FM:91.40: %.1f readings a second at %g ms, %.1f at %g ms (goal 40: %s)\n",
                watchStandard, line::kStandardStepMs, watchFast, step, goal(watchFast >= 40));

    const modes::RdsReading rds = rdsAt(step, rdsSeconds);
    const double sent = 1000.0 / rds::kGroupMs;
    const double read = rds.seconds > 0 ? static_cast<double>(rds.groups) / rds.seconds : 0;
    std::printf(
        "RDS FM:91.40 over %.0f s at %g ms: %lld groups, %.2f a second of the station's %.2f, "
        "%lld reads found groups lost (goal none: %s)\n\n",
        rds.seconds, step, static_cast<long long>(rds.groups), read, sent,
        static_cast<long long>(rds.overflows), goal(rds.overflows == 0 && rds.status == 0));

    // Every profile at the step its probe recommends: nothing slower than at the standard pace.
    std::printf("%-15s %10s %12s %12s %8s\n", "adapter", "step ms", "0.2 ms: ms/ch", "step ms/ch",
                "slower?");
    for (const line::AdapterProfile& a : line::kAdapterProfiles) {
        if (a.cts == line::CtsReport::AlwaysOn) continue;  // reads nothing
        const double own = recommendedStep(a.name);
        const bench::Swept standard = bench::sweepBehind(a.name, "AM:531-585:9", line::kStandardStepMs);
        const bench::Swept fast = bench::sweepBehind(a.name, "AM:531-585:9", own);
        const bool slower = fast.msPerChannel() > standard.msPerChannel() * 1.02;
        if (slower) status = 1;
        std::printf("%-15s %10g %12.1f %12.1f %8s\n", a.name, own, standard.msPerChannel(),
                    fast.msPerChannel(), slower ? "SLOWER" : "no");
    }
    return status;
}
