// RDS groups read a second on the simulated board in real time, against what the bus allows:
// one FM_RDS_STATUS frame (the command and its thirteen-byte reply) per group, at the port's
// pace, and never more than the station sends (11.4 a second). Then, on a built-in UART, how
// long from RDS on to the station's first name and first whole RadioText.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench_board.h"
#include "line/adapters.h"
#include "line/bus_cost.h"
#include "os/time_units.h"
#include "modes/rds/rds_reading.h"
#include "rds/decoder.h"
#include "receiver/bus_budget.h"
#include "sim/sim_board.h"

namespace {

constexpr int kChannel = 9140;  // the board's station with every RDS feature

struct Measured {
    std::int64_t groups = 0;
    double seconds = 0;
    std::int64_t overflows = 0;
    double firstPsS = -1;  // from RDS on
    double firstTextS = -1;
    int status = 0;
};

// Until `seconds` have passed, or with `untilText` until the name and a whole text have come.
Measured readRds(const line::AdapterProfile& adapter, double seconds, bool untilText = false) {
    sim::SimBoard board(bench::boardBehind(adapter));
    rds::Decoder decoder;
    Measured m;
    modes::RdsSetup setup;
    setup.channel = {receiver::Band::Fm, kChannel};
    setup.seconds = seconds;
    setup.onGroup = [&](const receiver::RdsGroupRead& g, const modes::RdsReading& sofar) {
        receiver::decodeRead(decoder, g);
        const double at = sofar.seconds;
        if (m.firstPsS < 0 && !decoder.station().ps.empty()) m.firstPsS = at;
        if (m.firstTextS < 0 && !decoder.station().radiotext.empty()) m.firstTextS = at;
    };
    if (untilText) setup.stopRequested = [&m] { return m.firstPsS >= 0 && m.firstTextS >= 0; };
    const modes::RdsReading r = modes::runRds(board, setup);
    m.groups = r.groups;
    m.seconds = r.seconds;
    m.overflows = r.overflows;
    m.status = r.status;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 15;
    const double stationRate = 1000.0 / rds::kGroupMs;
    int status = 0;
    std::printf("groups a second over %.0f s on FM:%.2f (the station sends %.2f)\n", seconds,
                kChannel / 100.0, stationRate);
    std::printf("%-15s %9s %10s %10s %9s %8s\n", "adapter", "frame ms", "limit/s", "measured",
                "of it", "overflows");
    for (const line::AdapterProfile& a : line::kAdapterProfiles) {
        if (a.cts == line::CtsReport::AlwaysOn) continue;  // reads nothing
        const Measured m = readRds(a, seconds);
        const double frame = receiver::rdsReadMs(bench::paceOf(a));
        const double limit = std::min(stationRate, 1000.0 / frame);
        const double rate = m.seconds > 0 ? static_cast<double>(m.groups) / m.seconds : 0;
        std::printf("%-15s %9.1f %10.2f %10.2f %8.1f%% %8lld\n", a.name, frame, limit, rate,
                    100.0 * rate / limit, static_cast<long long>(m.overflows));
        status |= m.status;
    }
    const Measured first = readRds(line::kBuiltInUart, 60, true);
    std::printf(
        "\nbuilt-in UART, from RDS on: first PS after %.1f s, first whole RadioText after "
        "%.1f s\n",
        first.firstPsS, first.firstTextS);
    return status;
}
