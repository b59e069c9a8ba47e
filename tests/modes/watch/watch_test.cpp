// Watching one channel on the simulated board, virtual clock.
#include "modes/watch/watch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sim/sim_board.h"
#include "watched_bus.h"

namespace {

struct Watched {
    int status = 0;
    std::vector<modes::WatchReading> readings;
    std::string csv;
};

// Reads for `seconds` of the board's clock.
Watched watch(sim::BoardConfig config, const char* text, double seconds) {
    sim::SimBoard board(std::move(config));
    const modes::ParsedWatch parsed = modes::parseWatchPlan(text);
    EXPECT_TRUE(parsed.plan) << parsed.error;
    modes::Watch w(board, *parsed.plan, [&board] { return board.clock().nowNs(); });
    Watched out;
    out.status = w.start();
    out.csv = modes::watchCsvHeader(parsed.plan->band) + "\n";
    const auto endNs = board.clock().nowNs() + static_cast<std::int64_t>(seconds * 1e9);
    modes::WatchReading r;
    while (out.status == 0 && board.clock().nowNs() < endNs && w.next(r)) {
        out.readings.push_back(r);
        out.csv += modes::watchCsvLine(parsed.plan->band, r) + "\n";
    }
    w.finish();
    EXPECT_FALSE(board.isOpen());
    EXPECT_TRUE(board.slave().faults().empty());
    return out;
}

// The board's station at 1100 kHz fades from 50 dBuV by 30 dB over 20 s: the readings follow it
// at the bus's pace, the peak holds the best, and the coil reads 620 uH all along.
TEST(Watch, ReadsAsFastAsTheBusAllowsAndHoldsThePeak) {
    const Watched w = watch({}, "AM:1100", 10);
    ASSERT_EQ(w.status, 0);
    EXPECT_GE(w.readings.size(), 40u) << "at least four readings a second";
    int lowest = 100;
    for (std::size_t i = 0; i < w.readings.size(); ++i) {
        const modes::WatchReading& r = w.readings[i];
        ASSERT_TRUE(r.answered);
        EXPECT_EQ(r.readings.Freq, 1100);
        EXPECT_NEAR(r.antenna.inductanceUh, 620, 6.2);
        EXPECT_EQ(r.antenna.stop, receiver::CapacitorStop::None);
        EXPECT_GE(r.peakRssi, r.readings.RSSI);
        if (i > 0) {
            EXPECT_GT(r.sinceStartNs, w.readings[i - 1].sinceStartNs);
            EXPECT_GE(r.peakRssi, w.readings[i - 1].peakRssi);
        }
        lowest = std::min(lowest, r.readings.RSSI);
    }
    // The fade began with the board's clock: the first reading, about a second in, is the best.
    EXPECT_GE(w.readings.front().readings.RSSI, 45);
    EXPECT_EQ(w.readings.back().peakRssi, w.readings.front().readings.RSSI);
    EXPECT_LE(lowest, 25) << "ten seconds into the fade";
    // One line a reading with its time, the header first.
    EXPECT_EQ(w.csv.substr(0, w.csv.find('\n')),
              "time_s,frequency_kHz,rssi_dBuV,snr_dB,antcap,capacitance_pF,inductance_uH,result");
    EXPECT_EQ(static_cast<std::size_t>(std::count(w.csv.begin(), w.csv.end(), '\n')),
              w.readings.size() + 1);
    const std::string first = w.csv.substr(
        w.csv.find('\n') + 1, w.csv.find('\n', w.csv.find('\n') + 1) - w.csv.find('\n') - 1);
    EXPECT_NE(first.find(",1100," + std::to_string(w.readings.front().readings.RSSI) + ","),
              std::string::npos)
        << first;
    EXPECT_EQ(first.substr(first.size() - 3), ",ok");
}

// Below the MW coil's range the capacitor sits at its top: the line and the log say the
// inductance is only a bound.
TEST(Watch, AnEndStopIsSaidOnTheLineAndInTheLog) {
    const Watched w = watch({}, "AM:200", 1);
    ASSERT_EQ(w.status, 0);
    ASSERT_FALSE(w.readings.empty());
    const modes::WatchReading& r = w.readings.back();
    EXPECT_EQ(r.antenna.stop, receiver::CapacitorStop::High);
    EXPECT_EQ(r.readings.AntCap, 6143);
    const std::string line = modes::watchLine({modes::Band::Am, 200}, r, 200);
    EXPECT_NE(line.find("cap 6143  590.59 pF  <"), std::string::npos) << line;
    EXPECT_NE(line.find(" uH END STOP"), std::string::npos) << line;
    EXPECT_NE(w.csv.find(",6143,590.585,,end stop\n"), std::string::npos);
    for (int columns : {100, 60, 30}) {
        EXPECT_LT(static_cast<int>(modes::watchLine({modes::Band::Am, 200}, r, columns).size()),
                  columns);
    }
}

TEST(Watch, WithoutAPortOrAChipItSaysSo) {
    sim::BoardConfig elsewhere;
    elsewhere.ports = {3};
    EXPECT_EQ(watch(elsewhere, "AM:1100", 1).status, 2);
    sim::BoardConfig empty;
    empty.chipFitted = false;
    EXPECT_EQ(watch(empty, "FM:9140", 1).status, 1);
    for (const char* bad : {"AM:100", "XM:1", "AM", "AM:12x", "FM:11000"}) {
        EXPECT_FALSE(modes::parseWatchPlan(bad).plan) << bad;
    }
}

}  // namespace

namespace {

// A watch of 1000 kHz on a bus the test can silence or unplug mid-frame, its first reading taken.
class WatchOnWatchedBus : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(w.start(), 0) << w.message();
        ASSERT_TRUE(w.next(r));
    }

    sim::SimBoard board;
    testing_support::WatchedBus bus{board};
    modes::Watch w{bus, *modes::parseWatchPlan("AM:1000").plan,
                   [this] { return board.clock().nowNs(); }};
    modes::WatchReading r;
};

// Readings nobody answered hold no signal: the peak keeps the best one measured (not the 255 a
// silent bus reads), and their log row has the band's own columns.
TEST_F(WatchOnWatchedBus, AnUnansweredReadingHoldsNoSignal) {
    EXPECT_EQ(r.peakRssi, 44);
    bus.silent = true;
    ASSERT_TRUE(w.next(r));
    EXPECT_FALSE(r.answered);
    EXPECT_EQ(r.peakRssi, 44);
    for (const modes::Band band : {modes::Band::Am, modes::Band::Fm}) {
        const std::string row = modes::watchCsvLine(band, r);
        const std::string header = modes::watchCsvHeader(band);
        EXPECT_EQ(std::count(row.begin(), row.end(), ','),
                  std::count(header.begin(), header.end(), ','))
            << row;
    }
    // No frequency either: the time, then nothing but the result.
    EXPECT_NE(modes::watchCsvLine(modes::Band::Am, r).find(",,,,,,,no answer"), std::string::npos);
}

// The adapter pulled in the middle of a reading's tune status: no reading, and a reason.
TEST_F(WatchOnWatchedBus, ADeviceGoneMidReadingEndsTheWatch) {
    bus.onFrame = [this](const std::string& frame) {
        if (frame.rfind("W 22 42 03", 0) == 0) board.unplug();
    };
    EXPECT_FALSE(w.next(r));
    EXPECT_EQ(w.message(), "the port's device went away (adapter unplugged or the device hung up)");
}

}  // namespace

namespace {

// On an 80-column terminal the bar stays: the lesser fields go first.
TEST(Watch, TheBarStaysOnANarrowTerminal) {
    modes::WatchReading r;
    r.readings = {0x80, 1100, 49, 29, 282};
    r.peakRssi = 49;
    r.antenna = receiver::antennaReading(1100, 282);
    for (int columns : {80, 60, 40}) {
        const std::string line = modes::watchLine({modes::Band::Am, 1100}, r, columns);
        EXPECT_LT(static_cast<int>(line.size()), columns) << line;
        EXPECT_NE(line.find("  [#"), std::string::npos) << columns << ": " << line;
        EXPECT_NE(line.find(" 49 dBuV"), std::string::npos) << line;
    }
    EXPECT_NE(modes::watchLine({modes::Band::Am, 1100}, r, 80).find("619.57 uH"),
              std::string::npos);
    EXPECT_NE(modes::watchLine({modes::Band::Am, 1100}, r, 200).find("cap  282"),
              std::string::npos);
}

}  // namespace
