// The bus behind an FTDI chip in synchronous bit-bang, each chip type the simulated board
// models (the board's clock real time, the chip's USB transfers and its bit-bang clock as the
// model gives them), at the step the probe recommends there: a sweep channel against the chip's
// own tune (FM 60 ms, AM 80 ms; goal within 1.3 times it, the rows those of a built-in port at
// the standard pace), the watch's readings a second (goal 50), and `--rds`'s groups a second
// (goal every group the station sends, none lost). The tuner server behind the same chips is
// xdr_bench's. Exit status 1 where a goal is missed.
//   ftdi_bench [RDS SECONDS, 20 unless given [ADAPTER]]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_board.h"
#include "line/adapters.h"
#include "modes/rds/rds_reading.h"
#include "modes/sweep/sweep.h"
#include "modes/watch/watch.h"
#include "os/time_units.h"
#include "rds/group.h"

namespace {

constexpr int kStation = 9140;  // FM:91.40, the board's station with every RDS feature

// Whether two sweeps found the same rows; the first that differs on standard error.
bool sameRows(const modes::SweepResult& a, const modes::SweepResult& b) {
    if (a.rows.size() != b.rows.size()) {
        std::fprintf(stderr, "%zu rows against %zu\n", a.rows.size(), b.rows.size());
        return false;
    }
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const auto& x = a.rows[i].readings;
        const auto& y = b.rows[i].readings;
        if (x.Freq != y.Freq || x.RSSI != y.RSSI || x.SNR != y.SNR || x.AntCap != y.AntCap) {
            std::fprintf(stderr, "row %zu (result %d): %d %d %d %d against %d %d %d %d\n", i,
                         static_cast<int>(a.rows[i].result), x.Freq, x.RSSI, x.SNR, x.AntCap,
                         y.Freq, y.RSSI, y.SNR, y.AntCap);
            return false;
        }
    }
    return true;
}

double watchRate(const char* adapter, double stepMs, double seconds) {
    bench::BoardBehind behind(adapter);
    modes::BusSetup setup;
    setup.paceOf = bench::paceAt(stepMs);
    modes::Watch watch(
        behind.line(), {receiver::Band::Fm, kStation}, [&behind] { return behind.nowNs(); },
        setup);
    if (watch.start() != 0) return 0;
    const std::int64_t startNs = behind.nowNs();
    const std::int64_t untilNs = startNs + os::nsOfMs(seconds * 1000);
    long readings = 0;
    modes::WatchReading r;
    while (behind.nowNs() < untilNs && watch.next(r)) ++readings;
    return static_cast<double>(readings) / os::secondsOfNs(behind.nowNs() - startNs);
}

modes::RdsReading rdsAt(const char* adapter, double stepMs, double seconds) {
    bench::BoardBehind behind(adapter);
    modes::RdsSetup setup;
    setup.paceOf = bench::paceAt(stepMs);
    setup.channel = {receiver::Band::Fm, kStation};
    setup.seconds = seconds;
    return modes::runRds(behind.line(), setup);
}

}  // namespace

int main(int argc, char** argv) {
    const double rdsSeconds = argc > 1 ? std::atof(argv[1]) : 20;
    const std::string only = argc > 2 ? argv[2] : "";
    int status = 0;
    const auto goal = [&status](bool met) {
        if (!met) status = 1;
        return met ? "" : " MISSED";
    };
    struct Band {
        const char* plan;
        double chipMs;
    };
    const Band bands[] = {{"AM:531-801:9", 80}, {"FM:88-91:0.1", 60}};
    modes::SweepResult reference[2];
    for (int i = 0; i < 2; ++i) {
        reference[i] = bench::sweepBehind(line::kBuiltInUart.name, bands[i].plan).result;
    }
    const double sent = 1000.0 / rds::kGroupMs;
    std::printf(
        "| adapter | step ms | AM channel ms | of the tune | FM channel ms | of the tune | watch "
        "/s | RDS groups /s | lost |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const line::BitBangAdapter& a : line::kBitBangAdapters) {
        if (!only.empty() && only != a.name) continue;
        const double step = bench::recommendedStep(a.name);
        std::string row = std::string("| ") + a.name + " (" + a.chip + ") | " +
                          std::to_string(step).substr(0, 5) + " |";
        for (int i = 0; i < 2; ++i) {
            const bench::Swept s = bench::sweepBehind(a.name, bands[i].plan, step);
            const double ratio = s.msPerChannel() / bands[i].chipMs;
            const bool same = sameRows(s.result, reference[i]) && s.result.status == 0;
            char cell[96];
            std::snprintf(cell, sizeof cell, " %.1f | %.2f%s%s |", s.msPerChannel(), ratio,
                          goal(ratio <= 1.3), same ? "" : goal(false));
            row += cell;
        }
        const double watch = watchRate(a.name, step, 5);
        const modes::RdsReading rds = rdsAt(a.name, step, rdsSeconds);
        const double groups = rds.seconds > 0 ? static_cast<double>(rds.groups) / rds.seconds : 0;
        char tail[128];
        std::snprintf(tail, sizeof tail, " %.1f%s | %.2f%s | %lld%s |", watch, goal(watch >= 50),
                      groups, goal(groups >= sent - 0.2 && rds.status == 0),
                      static_cast<long long>(rds.overflows), goal(rds.overflows == 0));
        std::printf("%s%s\n", row.c_str(), tail);
        std::fflush(stdout);
    }
    return status;
}
