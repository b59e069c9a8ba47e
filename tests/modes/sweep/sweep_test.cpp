// The band sweep on the simulated board, virtual clock.
#include "modes/sweep/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "line/adapters.h"
#include "line/forwarding_line.h"
#include "trace/frame_log.h"
#include "os/time_units.h"
#include "modes/common/terminal.h"
#include "modes/sweep/coil_advice.h"
#include "sim/sim_board.h"
#include "watched_bus.h"

namespace {

using modes::SweepRow;

struct Swept {
    modes::SweepResult result;
    std::string csv;  // header and the lines as they were told
};

Swept sweep(sim::BoardConfig config, const char* text, std::function<bool(int done)> stop = {},
            line::LineInterface* through = nullptr) {
    sim::SimBoard board(std::move(config));
    const modes::ParsedSweep parsed = modes::parseSweepPlan(text);
    EXPECT_TRUE(parsed.plan) << parsed.error;
    Swept s;
    s.csv = modes::csvHeader(parsed.plan->band) + "\n";
    int done = 0;
    modes::SweepSetup setup;
    if (stop) setup.stopRequested = [&] { return stop(done); };
    setup.onRow = [&](const SweepRow& row, int n, int) {
        done = n;
        s.csv += modes::csvLine(parsed.plan->band, row) + "\n";
    };
    s.result = modes::runSweep(through ? *through : board, *parsed.plan, setup);
    EXPECT_FALSE(board.isOpen());
    EXPECT_TRUE(board.slave().faults().empty());
    return s;
}

// Channels whose signal rises above the noise (3 to 10 dBuV on the board), each a peak.
std::set<int> stations(const std::vector<SweepRow>& rows) {
    std::set<int> found;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int rssi = rows[i].readings.RSSI;
        const bool peak = (i == 0 || rssi > rows[i - 1].readings.RSSI) &&
                          (i + 1 == rows.size() || rssi > rows[i + 1].readings.RSSI);
        if (rssi > 12 && peak) found.insert(rows[i].channel);
    }
    return found;
}

TEST(Sweep, MediumWaveFindsTheStationsAndTheCoilAtEveryChannel) {
    const Swept s = sweep({}, "AM:531-1602:9");
    EXPECT_EQ(s.result.status, 0) << s.result.message;
    ASSERT_EQ(s.result.rows.size(), 120u);
    // The board's medium-wave stations on the 9 kHz raster from 531 kHz (1000 and 1045 are not).
    EXPECT_EQ(stations(s.result.rows), (std::set<int>{549, 612, 693, 756, 810, 1215, 1422, 1575}));
    for (const SweepRow& row : s.result.rows) {
        EXPECT_EQ(row.result, SweepRow::Result::Ok) << row.channel;
        EXPECT_EQ(row.readings.Freq, row.channel);
        EXPECT_NEAR(row.inductanceUh / sim::Coils{}.mwUh, 1.0, 0.01) << row.channel << " kHz";
    }
    EXPECT_NE(s.csv.find("\n549,45,22,"), std::string::npos);
}

// At the step the probe recommends for the board (0.01 ms) a sweep reads the rows the board
// answers at the standard pace, in well under half the time; at a step shorter than a board
// with long cables holds, it stops before the first channel and says why.
TEST(Sweep, AFasterBusReadsTheSameRowsOrStopsWhereTheBoardDoesNotHoldIt) {
    const auto sweepAt = [](double stepMs, sim::BoardConfig config) {
        sim::SimBoard board(std::move(config));
        std::int64_t startNs = 0;
        modes::SweepSetup setup;
        setup.paceOf = receiver::paceAlways(*line::BusPace::ofStep(stepMs));
        setup.onBandStarted = [&] { startNs = board.clock().nowNs(); };
        const modes::SweepResult r =
            modes::runSweep(board, *modes::parseSweepPlan("AM:531-1602:9").plan, setup);
        if (r.status == 0) {
            EXPECT_TRUE(board.slave().faults().empty()) << stepMs;
        }
        return std::pair{r, os::secondsOfNs(board.clock().nowNs() - startNs)};
    };
    const auto [standard, standardSeconds] = sweepAt(line::kStandardStepMs, {});
    const auto [fast, fastSeconds] = sweepAt(0.01, {});
    ASSERT_EQ(fast.status, 0) << fast.message;
    ASSERT_EQ(fast.rows.size(), standard.rows.size());
    for (std::size_t i = 0; i < standard.rows.size(); ++i) {
        EXPECT_EQ(fast.rows[i].result, standard.rows[i].result);
        EXPECT_EQ(fast.rows[i].readings.Freq, standard.rows[i].readings.Freq);
        EXPECT_EQ(fast.rows[i].readings.RSSI, standard.rows[i].readings.RSSI);
        EXPECT_EQ(fast.rows[i].readings.SNR, standard.rows[i].readings.SNR);
        EXPECT_EQ(fast.rows[i].readings.AntCap, standard.rows[i].readings.AntCap);
    }
    EXPECT_LT(fastSeconds, standardSeconds / 2) << "on the board's clock";
    // Each channel within 1.3 times the chip's 80 ms tune.
    EXPECT_LT(fastSeconds / static_cast<double>(fast.rows.size()), 1.3 * 0.080);

    sim::BoardConfig longCable;
    longCable.edges = sim::kSlowEdges;
    const modes::SweepResult failed = sweepAt(0.01, longCable).first;
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.rows.empty());
    EXPECT_EQ(failed.message.rfind("the bus does not hold at 0.01 ms steps on COM2: ", 0), 0u)
        << failed.message;
}

TEST(Sweep, FmFindsTheStations) {
    const Swept s = sweep({}, "FM:8750-10800:10");
    EXPECT_EQ(s.result.status, 0) << s.result.message;
    ASSERT_EQ(s.result.rows.size(), 206u);
    EXPECT_EQ(stations(s.result.rows),
              (std::set<int>{8850, 8920, 9140, 9420, 9700, 9980, 10230, 10590}));
    EXPECT_NE(s.csv.find("\n88.50,42,18,"), std::string::npos) << s.csv.substr(0, 200);
}

// The port opens with DTR and RTS on (SDA and SCL pulled low), and the chip may still be powered
// up from an earlier run, when it refuses POWER_UP: the first frame after the open must be framed
// for the AM start's POWER_DOWN to reach it.
TEST(Sweep, AChipLeftPoweredUpByAnEarlierRunIsStartedAfreshInEitherBand) {
    using Mode = sim::ChipModel::State;
    for (const Mode left : {Mode::PoweredDown, Mode::Fm, Mode::Am}) {
        for (const char* plan : {"AM:531-603:9", "FM:8750-8850:10"}) {
            sim::BoardConfig config;
            config.chipLeftIn = left;
            const Swept s = sweep(config, plan);
            EXPECT_EQ(s.result.status, 0) << plan << " " << s.result.message;
            for (const SweepRow& row : s.result.rows) {
                EXPECT_EQ(row.result, SweepRow::Result::Ok) << plan << " " << row.channel;
            }
        }
    }
}

// From 150 to 3000 kHz the MW coil (620 uH) resonates with the chip's capacitor from about 263
// to 2400 kHz only: below, the capacitor sits at its top (6143), above at its bottom (1). Those
// channels are marked, keep their signal, and give no inductance, neither in the table nor in
// the median; the advice finds the coil and where it tunes, to the channel.
TEST(Sweep, EndStopChannelsAreMarkedAndLeftOutOfTheCoilAdvice) {
    const Swept s = sweep({}, "AM:150-3000:10");
    EXPECT_EQ(s.result.status, 0) << s.result.message;
    int firstMeasured = 0;
    int lastMeasured = 0;
    for (const SweepRow& row : s.result.rows) {
        const int cap = row.readings.AntCap;
        if (row.result == SweepRow::Result::Ok) {
            if (firstMeasured == 0) firstMeasured = row.channel;
            lastMeasured = row.channel;
            EXPECT_NEAR(row.inductanceUh, 620, 6.2) << row.channel;
        } else {
            EXPECT_EQ(row.result, SweepRow::Result::EndStop) << row.channel;
            EXPECT_TRUE(cap == 1 || cap == 6143) << row.channel << ": " << cap;
        }
    }
    EXPECT_NE(s.csv.find("\n150,"), std::string::npos);
    EXPECT_NE(s.csv.find(",6143,590.585,,end stop\n"), std::string::npos) << s.csv.substr(0, 300);
    EXPECT_NE(s.csv.find("\n3000,"), std::string::npos);
    EXPECT_NE(s.csv.find(",1,7.095,,end stop\n"), std::string::npos);

    const modes::SweepPlan plan = *modes::parseSweepPlan("AM:150-3000:10").plan;
    const modes::CoilAdvice a = modes::adviseCoil(plan, s.result.rows);
    EXPECT_EQ(a.measured, (lastMeasured - firstMeasured) / 10 + 1);
    EXPECT_NEAR(a.medianUh / 620, 1.0, 0.01);
    // Where a 620 uH coil meets 590.585 pF and 7.095 pF: 1 / (2 pi sqrt(L C)).
    EXPECT_NEAR(a.tunesFromKhz, 263.1, 1.0);
    EXPECT_NEAR(a.tunesToKhz, 2400.0, 3.0);
    EXPECT_LE(std::abs(a.tunesFromKhz - firstMeasured), 10.0);
    EXPECT_LE(std::abs(a.tunesToKhz - lastMeasured), 10.0);
    // All of 150..3000 kHz would need a coil above 1906 uH and below 396 uH at once: none can.
    EXPECT_NEAR(a.coversFromUh, 1906.34, 0.01);
    EXPECT_NEAR(a.coversToUh, 396.7, 0.01);
    EXPECT_NE(modes::adviceLine(plan, a).find("no one coil tunes all of it"), std::string::npos);

    // Medium wave alone: the coil tunes all of it, and any coil from 152 to 1391 uH would.
    const modes::SweepPlan mw = *modes::parseSweepPlan("AM:531-1602:9").plan;
    const Swept m = sweep({}, "AM:531-1602:9");
    EXPECT_EQ(modes::adviceLine(mw, modes::adviseCoil(mw, m.result.rows)),
              "coil 620.04 uH (median of 120 channels): tunes 531 to 1602 kHz of the swept 531 "
              "to 1602 kHz with the chip's capacitor; all of it takes a coil of 152.12 to 1391.19 "
              "uH");
}

TEST(Sweep, AChannelThatNeverTunesIsMarkedAndTheSweepGoesOn) {
    sim::BoardConfig config;
    config.band = sim::BandModel(
        {},
        {{982, {30, 10}}, {991, {31, 11}}, {1000, {40, 20}}, {1009, {33, 12}}, {1018, {34, 13}}});
    config.timing.neverComplete = {1000};
    const Swept s = sweep(config, "AM:982-1018:9");
    EXPECT_EQ(s.result.status, 1);
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; (next = s.csv.find('\n', at)) != std::string::npos;
         at = next + 1) {
        lines.push_back(s.csv.substr(at, next - at));
    }
    ASSERT_EQ(lines.size(), 6u) << s.csv;
    EXPECT_EQ(lines[0],
              "frequency_kHz,rssi_dBuV,snr_dB,antcap,capacitance_pF,inductance_uH,result");
    EXPECT_EQ(lines[3], "1000,,,,,,tune timeout");
    for (const char* measured : {"982,30,10,", "991,31,11,", "1009,33,12,", "1018,34,13,"}) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind(measured, 0) == 0;
        });
        ASSERT_NE(line, lines.end()) << measured << "\n" << s.csv;
        EXPECT_EQ(line->substr(line->size() - 3), ",ok") << *line;
    }
}

// Records the routines that let the port go.
class Releases final : public line::ForwardingLine {
  public:
    using ForwardingLine::ForwardingLine;
    std::vector<std::string> calls;
    void TXD(int on) override {
        calls.push_back("TXD " + std::to_string(on));
        inner().TXD(on);
    }
    void CLOSECOM() override {
        calls.emplace_back("CLOSECOM");
        inner().CLOSECOM();
    }
};

TEST(Sweep, AStopKeepsTheChannelsMeasuredAndLetsThePortGo) {
    sim::SimBoard board;
    Releases releases(board);
    modes::SweepSetup setup;
    int done = 0;
    setup.onRow = [&](const SweepRow&, int n, int) { done = n; };
    setup.stopRequested = [&] { return done == 3; };
    const modes::SweepResult r =
        modes::runSweep(releases, *modes::parseSweepPlan("AM:531-1602:9").plan, setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.message, "stopped after 3 of 120 channels");
    ASSERT_GE(releases.calls.size(), 2u);
    EXPECT_EQ((std::vector<std::string>(releases.calls.end() - 2, releases.calls.end())),
              (std::vector<std::string>{"TXD 0", "CLOSECOM"}));
    EXPECT_FALSE(board.isOpen());
}

// What a channel's row says when the chip does not measure it: ERR for a tune it refuses (read
// from the status byte while polling), and no answer at all from an empty socket, whose every
// reply byte reads 0xFF, ERR bit included. Behind a slow adapter the tune's own verdict is read
// only where the tune does not complete, and tells a refused tune from one that never ends.
TEST(Sweep, RefusedChannelsAndAnEmptySocketAreToldApart) {
    for (const char* adapter : {"16550", "ch340"}) {
        sim::BoardConfig refusing;
        refusing.adapter = *line::adapterNamed(adapter);
        refusing.timing.refused = {540};
        refusing.timing.neverComplete = {531};
        const Swept r = sweep(refusing, "AM:531-549:9");
        EXPECT_EQ(r.result.status, 1);
        EXPECT_NE(r.csv.find("\n531,,,,,,tune timeout\n"), std::string::npos) << r.csv;
        EXPECT_NE(r.csv.find("\n540,,,,,,refused\n"), std::string::npos) << r.csv;
        EXPECT_NE(r.csv.find("\n549,45,22,"), std::string::npos) << r.csv;
    }

    sim::BoardConfig empty;
    empty.chipFitted = false;
    const Swept e = sweep(empty, "FM:8750-8770:10");
    EXPECT_EQ(e.result.status, 1);
    EXPECT_EQ(e.csv,
              "frequency_MHz,rssi_dBuV,snr_dB,antcap,result\n87.50,,,,no answer\n"
              "87.60,,,,no answer\n87.70,,,,no answer\n");
}

// The adapter pulled after three channels: the sweep says so at the next frame, keeps the three
// rows, and does not go on reading 0xFF from a port that is not there.
TEST(Sweep, ADeviceThatGoesAwayEndsTheSweepAtTheNextFrame) {
    sim::SimBoard board;
    modes::SweepSetup setup;
    std::int64_t unpluggedAtNs = 0;
    setup.onRow = [&](const SweepRow&, int n, int) {
        if (n == 3) {
            board.unplug();
            unpluggedAtNs = board.clock().nowNs();
        }
    };
    const modes::SweepResult r =
        modes::runSweep(board, *modes::parseSweepPlan("AM:531-1602:9").plan, setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.message,
              "COM2's device went away after 3 of 120 channels (adapter unplugged or the device "
              "hung up)");
    EXPECT_EQ(board.clock().nowNs(), unpluggedAtNs) << "nothing waited for after the vanish";
}

// A channel whose tune completed but whose tune status nobody answered is no measurement; the
// adapter pulled in the middle of a channel's tune status leaves that channel out, and the sweep
// says how many it measured.
TEST(Sweep, ATuneStatusWithoutAnAnswerOrWithoutADeviceIsNoRow) {
    {
        sim::SimBoard board;
        testing_support::WatchedBus bus(board);
        int statusFrames = 0;
        bus.onFrame = [&](const std::string& frame) {
            if (frame.rfind("W 22 42 03", 0) == 0) bus.silent = ++statusFrames == 2;
            if (frame.rfind("R 23", 0) == 0 && statusFrames == 2) bus.silent = false;
        };
        std::string csv;
        modes::SweepSetup setup;
        setup.onRow = [&csv](const SweepRow& row, int, int) {
            csv += modes::csvLine(modes::Band::Am, row) + "\n";
        };
        const modes::SweepResult r =
            modes::runSweep(bus, *modes::parseSweepPlan("AM:531-549:9").plan, setup);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(csv.find("\n540,,,,,,no answer\n"), std::string::npos) << csv;
        EXPECT_NE(csv.find("\n549,45,22,"), std::string::npos) << csv;
    }
    sim::SimBoard board;
    testing_support::WatchedBus bus(board);
    int statusFrames = 0;
    bus.onFrame = [&](const std::string& frame) {
        if (frame.rfind("W 22 42 03", 0) == 0 && ++statusFrames == 2) board.unplug();
    };
    const modes::SweepResult r =
        modes::runSweep(bus, *modes::parseSweepPlan("AM:531-1602:9").plan, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.message,
              "COM2's device went away after 1 of 120 channels (adapter unplugged or the device "
              "hung up)");
}

// The first GET_INT_STATUS poll comes when the tune can first have ended: one poll a channel
// finds it complete, and a channel takes the bus's own time and no more (tune frame, the chip's
// 80 ms, the status frame, and the end of the one poll).
TEST(Sweep, TheFirstPollFindsTheTuneCompleteAndChannelsFollowAtTheBusLimit) {
    sim::SimBoard board;
    std::vector<std::pair<std::int64_t, std::string>> frames;
    trace::FrameLog log(
        board, [&board] { return board.clock().nowNs(); },
        [&](const std::string& l) {
            const auto at = l.find_first_not_of(' ');
            const auto gap = l.find(' ', at);
            frames.emplace_back(board.clock().nowNs(), l.substr(gap + 1));
        });
    modes::SweepSetup setup;
    std::vector<std::int64_t> rowAtNs;
    setup.onRow = [&](const SweepRow&, int, int) { rowAtNs.push_back(board.clock().nowNs()); };
    const modes::SweepResult r =
        modes::runSweep(log, *modes::parseSweepPlan("AM:531-603:9").plan, setup);
    ASSERT_EQ(r.status, 0);
    int polls = 0;
    bool inChannels = false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string& f = frames[i].second;
        if (f.rfind("W 22A 40A", 0) == 0) inChannels = true;
        if (!inChannels || f != "W 22A 14A") continue;
        ++polls;
        ASSERT_LT(i + 1, frames.size());
        EXPECT_EQ(frames[i + 1].second, "R 23A 81N") << "the first poll already sees STCINT";
    }
    EXPECT_EQ(polls, 9) << "one poll a channel";
    for (std::size_t i = 1; i < rowAtNs.size(); ++i) {
        const double ms = os::msOfNs(rowAtNs[i] - rowAtNs[i - 1]);
        EXPECT_GT(ms, 203.6) << i;
        EXPECT_LT(ms, 203.6 + 8.2 + 1.0) << i;
    }
}

TEST(Sweep, NoPortGivesStatusTwo) {
    sim::BoardConfig elsewhere;
    elsewhere.ports = {3};
    sim::SimBoard board(elsewhere);
    modes::SweepSetup setup;
    const modes::SweepResult r =
        modes::runSweep(board, *modes::parseSweepPlan("AM:531-540:9").plan, setup);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.rows.empty());
}

TEST(Sweep, SpecsOutsideWhatTheChipTunesAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* says;  // empty: accepted
    };
    for (const Case& c : {
             Case{"AM:531-1602:9", ""},
             Case{"am:149-23000:1", ""},
             Case{"FM:6400-10800:5", ""},
             Case{"XM:1-2:1", "unknown band 'XM': FM or AM"},
             Case{"AM:1602-531:9", "FROM is above TO"},
             Case{"AM:531-1602:0", "the step must be at least 1"},
             Case{"AM:531-1602:-9", "the step must be at least 1"},
             Case{"AM:100-600:9", "AM channels lie from 149 to 23000 (kHz)"},
             Case{"FM:8750-11000:10", "FM channels lie from 6400 to 10800 (x 10 kHz)"},
             Case{"AM:531-1602", "a sweep is BAND:FROM-TO:STEP"},
             Case{"AM:5x1-1602:9", "a sweep is BAND:FROM-TO:STEP"},
             Case{"", "a sweep is BAND:FROM-TO:STEP"},
         }) {
        const modes::ParsedSweep p = modes::parseSweepPlan(c.text);
        EXPECT_EQ(p.plan.has_value(), std::string(c.says).empty()) << c.text;
        EXPECT_NE(p.error.find(c.says), std::string::npos) << c.text << ": " << p.error;
    }
}

TEST(Sweep, ProgressShowsChannelsABarAndTheTimeLeft) {
    EXPECT_EQ(modes::progressLine(42, 120, 21.0),
              "   42/120 channels [##########                    ] 0:39 left");
    EXPECT_EQ(modes::progressLine(120, 120, 30.0),
              "  120/120 channels [##############################] 0:00 left");
    // On a narrow terminal the bar shrinks, and goes where there is no room for it; the line
    // always stays short of the last column.
    EXPECT_EQ(modes::progressLine(42, 120, 21.0, 50),
              "   42/120 channels [######            ] 0:39 left");
    for (int columns : {80, 50, 40, 33, 31, 20, 5, 1}) {
        EXPECT_LT(static_cast<int>(modes::progressLine(42, 120, 21.0, columns).size()), columns)
            << columns;
    }
    EXPECT_EQ(modes::progressLine(42, 120, 21.0, 33), "   42/120 channels 0:39 left");
}

}  // namespace
