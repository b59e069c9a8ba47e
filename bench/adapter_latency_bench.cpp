// How a slow serial adapter stretches the bus: board time of one command frame and of the band
// start-ups when every line call takes a given time, on the simulated board's virtual clock.
#include <cstdio>

#include "os/time_units.h"
#include "receiver/band_startup.h"
#include "receiver/receiver.h"
#include "sim/sim_board.h"

namespace {

struct Run {
    double boardMs;
    std::size_t faults;
};

template <typename F>
Run measure(std::int64_t lineCallNs, F&& run) {
    sim::BoardConfig config;
    config.adapter.lineCallNs = lineCallNs;
    sim::SimBoard board(config);
    receiver::Receiver rx(board);
    receiver::BandStartup startup(rx, [](int) {});
    board.OPENCOM("COM2:9600,N,8,1");
    const std::int64_t start = board.clock().nowNs();
    run(rx, startup);
    return {os::msOfNs(board.clock().nowNs() - start), board.slave().faults().size()};
}

}  // namespace

int main() {
    std::printf("%-12s %14s %14s %14s %7s\n", "line call", "tune frame", "FM start", "AM start",
                "faults");
    for (std::int64_t ns : {0LL, 5'000LL, 50'000LL, 250'000LL, 1'000'000LL}) {
        const Run tune = measure(ns, [](auto& rx, auto&) { rx.AM_Tune_Freq(1000); });
        const Run fm = measure(ns, [&](auto&, auto& s) { s.startFm(); });
        const Run am = measure(ns, [&](auto&, auto& s) { s.startAm(); });
        std::printf("%9.3f ms %11.1f ms %11.1f ms %11.1f ms %7zu\n", os::msOfNs(ns), tune.boardMs,
                    fm.boardMs, am.boardMs, tune.faults + fm.faults + am.faults);
    }
    return 0;
}
