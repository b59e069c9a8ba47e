// The tuner and its shared bus on the simulated board's virtual clock, without sockets: what
// each command puts on the bus and answers, the spectrum scan's edges, and the schedule's
// guarantees behind every adapter the board knows.
#include "modes/xdr/tuner_bus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "line/adapters.h"
#include "modes/rds/rds_reading.h"
#include "tuner_rig.h"

namespace {

using testing_support::TunerRig;
using Lines = std::vector<std::string>;

// One user's session, row after row: the command, the lines the tuner answers with and the
// command frames the chip receives for it (hex, after the write address 0x22). The chip's
// figures are written out here from its programming guide, not taken from the code's tables.
TEST(XdrTuner, EachCommandPutsItsFramesOnTheBusAndAnswersTheValueInForce) {
    TunerRig rig;
    struct Row {
        const char* command;
        Lines reply;
        Lines frames;
    } const rows[] = {
        {"T91400", {"T91400"}, {"20 00 23 B4 00"}},
        {"T99804", {"T99800"}, {"20 00 26 FC 00"}},  // FM in 10 kHz
        {"T108000", {"T108000"}, {"20 00 2A 30 00"}},  // the band's top
        {"T64000", {"T64000"}, {"20 00 19 00 00"}},  // and its bottom
        {"T108010", {}, {}},
        {"T30000", {}, {}},
        {"T0", {}, {}},  // the web page's "RDS reset"
        {"Tabc", {}, {}},
        {"T91400\r", {}, {}},  // a CR is the server's to take off, not the tuner's
        {"T91400", {"T91400"}, {"20 00 23 B4 00"}},
        {"Y1", {"Y1"}, {"12 00 40 00 00 01"}},  // 0.63 of the chip's step: rounded to 1
        {"Y50", {"Y50"}, {"12 00 40 00 00 20"}},
        {"Y101", {}, {}},
        {"D0", {"D0"}, {"12 00 11 00 00 01"}},  // FM_DEEMPHASIS 1: 50 us
        {"D1", {"D1"}, {"12 00 11 00 00 02"}},  // 2: 75 us
        {"D2", {}, {}},                          // the chip cannot switch it off
        {"A1", {"A1"}, {"28 01 00"}},            // the highest gain
        {"A2", {"A2"}, {"28 01 1A"}},            // the lowest, index 26
        {"A3", {"A3"}, {"28 01 0D"}},
        {"A0", {"A0"}, {"28 00 00"}},  // the chip's own AGC
        {"A4", {}, {}},
        {"W0", {"W0"}, {"12 00 11 02 00 00"}},  // this chip chooses its FM filter itself
        {"W84000", {}, {"12 00 11 02 00 02"}},  // and has no FM_CHANNEL_FILTER to set
        {"B1", {"B1"}, {"12 00 11 05 00 7F", "12 00 11 06 00 7F"}},
        {"B0", {"B0"}, {"12 00 11 05 00 31", "12 00 11 06 00 1E"}},
        {"Q-1", {"Q-1"}, {}},  // 91.40 MHz is stereo: nothing to mute
        {"Q0", {"Q0"}, {}},
        {"Z2", {"Z0"}, {}},
        {"G11", {"G00"}, {}},
        {"C3", {"C0"}, {}},
        {"I100", {"I100"}, {}},
        {"I66,0", {"I66"}, {}},
        // AM: power down, power up, the start's 549 kHz, then the volume in force put back.
        {"M1", {"M1", "T549"}, {"11", "01 11 05", "40 00 02 25 00", "12 00 40 00 00 20"}},
        {"W3000", {"W3000"}, {"12 00 31 02 00 02"}},
        {"W84000", {}, {}},
        {"B1", {}, {}},
        {"T1008", {"T1008"}, {"40 00 03 F0 00"}},
        {"T23000", {"T23000"}, {"40 00 59 D8 00"}},
        {"T149", {"T149"}, {"40 00 00 95 00"}},
        // Back to FM (reset through TXD): FM has no 3 kHz filter, so the automatic one is in
        // force, and said.
        {"T91400",
         {"M0", "W0", "T91400"},
         {"01 10 05", "20 00 22 60 00", "12 00 40 00 00 20", "20 00 23 B4 00"}},
        {"M0", {"M0"}, {}},
    };
    for (const Row& r : rows) {
        rig.board.slave().clearLog();
        EXPECT_EQ(rig.ask(r.command), r.reply) << r.command;
        EXPECT_EQ(rig.framesToChip(), r.frames) << r.command;
    }
    const Lines dump{"M0", "Y50", "T91400", "D1", "A0", "W0",
                     "Z0", "G00", "V0",     "Q0", "C0", "I66,0"};
    EXPECT_EQ(rig.tuner.stateLines(), dump);
    EXPECT_EQ(rig.board.chip().property(0x4000), 32) << "the volume put back after each start";
}

// The U line of the next sweep that ends, and the lines heard up to it.
std::string nextSweep(TunerRig& rig, double withinMs = 60'000) {
    const std::size_t from = rig.heard.size();
    std::string u;
    rig.runUntil(
        [&] {
            for (std::size_t i = from; i < rig.heard.size(); ++i) {
                if (rig.heard[i].second[0] == 'U') u = rig.heard[i].second;
            }
            return !u.empty();
        },
        withinMs);
    return u;
}

// The frequencies a U line names.
std::vector<int> scanned(const std::string& u) {
    std::vector<int> kHz;
    for (std::size_t at = 1; at < u.size();) {
        kHz.push_back(std::atoi(u.c_str() + at));
        at = u.find(',', at);
        if (at == std::string::npos) break;
        ++at;
    }
    return kHz;
}

TEST(XdrTuner, AScanTunesTheGridItNamesAndComesBackWhereItWas) {
    TunerRig rig;
    rig.ask("T99800");
    // Off the grid: 87.505 is tuned as 87.51 MHz and named so.
    rig.bus.scanWords("Sa87505 Sb87805 Sc100 S");
    EXPECT_EQ(scanned(nextSweep(rig)), (std::vector<int>{87510, 87610, 87710, 87810}));
    rig.run(500);
    EXPECT_EQ(rig.board.chip().frequency(rig.board.nowNs()), 9980) << "back to 99.80 MHz";
    EXPECT_FALSE(rig.bus.scanning());

    // A step beyond every int: one channel, no wrapped frequency on the bus.
    rig.board.slave().clearLog();
    rig.bus.scanWords("Sa87500 Sb108000 Sc2147483647 S");
    EXPECT_EQ(scanned(nextSweep(rig)), std::vector<int>{87500});
    rig.run(500);
    for (const std::string& f : rig.framesToChip()) {
        EXPECT_TRUE(f == "20 00 22 2E 00" || f == "20 00 26 FC 00") << f;
    }
    // Ends outside the band, the wrong way round: no scan at all; a step of 0 or less is not
    // taken (the last one given holds).
    for (const char* words :
         {"Sa-2147483648 Sb2147483647 Sc100 S", "Sa108000 Sb87500 S", "Sa60000 Sb70000 S",
          "Sa87500 Sb108000 Sc-5 Sc0 S"}) {
        rig.bus.scanWords(words);
        EXPECT_EQ(rig.bus.scanning(), std::string(words) == "Sa87500 Sb108000 Sc-5 Sc0 S")
            << words;
        rig.bus.cancelScan();
        rig.run(300);
    }
}

TEST(XdrTuner, AContinuousScanSweepsFromItsStartUntilABandChangeEndsIt) {
    TunerRig rig;
    rig.bus.scanWords("Sa91000 Sb91200 Sm");
    const std::string first = nextSweep(rig);
    const std::string second = nextSweep(rig);
    EXPECT_EQ(scanned(first), (std::vector<int>{91000, 91100, 91200}));
    EXPECT_EQ(scanned(second), scanned(first)) << "each sweep from Sa to Sb again";
    // Levels in dBf, as the signal lines give them.
    rig.bus.cancelScan();
    rig.ask("T91100");
    const std::size_t tuned = rig.heard.size();
    rig.run(500);
    std::string signal;
    for (std::size_t i = tuned; i < rig.heard.size(); ++i) {
        const std::string& l = rig.heard[i].second;
        if (l[0] == 'S') signal = l.substr(2, l.find(',') - 2);
    }
    EXPECT_NE(second.find("91100=" + signal + ","), std::string::npos) << second << " " << signal;

    rig.bus.scanWords("Sa87500 Sb108000 Sc100 Sm");
    rig.run(300);
    rig.board.slave().clearLog();
    const std::size_t from = rig.heard.size();
    EXPECT_EQ(rig.ask("M1"), (Lines{"", "M1", "T549"})) << "the scan ended, said as a cancel";
    rig.run(3000);
    EXPECT_FALSE(rig.bus.scanning());
    EXPECT_EQ(rig.count('U', from), 0u);
    for (const std::string& f : rig.framesToChip()) {
        EXPECT_NE(f.rfind("20 ", 0), 0u) << "an FM tune in AM: " << f;
    }
}

// Scan words with every extreme number a client may send, in any order: no scan leaves the band,
// none wraps (the sanitizer build checks the arithmetic), the chip is tuned back at the end.
TEST(XdrTuner, ScanWordsWithExtremeNumbersTuneNothingOutsideTheBand) {
    TunerRig rig({}, *line::BusPace::ofStep(0.01));
    const std::vector<std::string> numbers{"-2147483648", "-1", "0", "1", "5", "9", "10",
                                           "64000", "87500", "108000", "108010", "2147483647",
                                           "99999999999", "1e3", ""};
    std::mt19937 random(42);
    const auto any = [&](const std::vector<std::string>& v) { return v[random() % v.size()]; };
    const auto tunedInBand = [&] {
        for (const std::string& f : rig.framesToChip()) {
            if (f.rfind("20 00 ", 0) != 0) continue;  // FM_TUNE_FREQ
            const int channel = std::stoi(f.substr(6, 2), nullptr, 16) * 256 +
                                std::stoi(f.substr(9, 2), nullptr, 16);
            EXPECT_TRUE(channel >= 6400 && channel <= 10800) << f;
        }
        rig.board.slave().clearLog();
    };
    for (int k = 0; k < 300; ++k) {
        std::string words;
        for (const char* what : {"Sa", "Sb", "Sc"}) {
            if (random() % 4 != 0) words += what + any(numbers) + " ";
        }
        words += random() % 2 != 0 ? "S" : "Sm";
        rig.bus.scanWords(words);
        rig.run(static_cast<double>(random() % 40));
        if (random() % 3 == 0) rig.bus.cancelScan();
        tunedInBand();
    }
    rig.bus.cancelScan();
    rig.run(1000);
    tunedInBand();
    EXPECT_EQ(rig.board.chip().frequency(rig.board.nowNs()), 8800) << "back where it was";
}

// The interval a client asks for is the least between two signal lines.
TEST(TunerBus, TheSignalKeepsTheIntervalAskedFor) {
    TunerRig rig({}, *line::BusPace::ofStep(0.01));
    struct Row {
        const char* command;
        std::size_t least;
        std::size_t most;  // in 5 s
    } const rows[] = {{"I1000", 4, 6}, {"I200", 24, 26}, {"I66", 73, 77}};
    for (const Row& r : rows) {
        rig.ask(r.command);
        rig.run(1000);
        const std::size_t from = rig.heard.size();
        rig.run(5000);
        EXPECT_GE(rig.count('S', from), r.least) << r.command;
        EXPECT_LE(rig.count('S', from), r.most) << r.command;
    }
}

// Behind every adapter the board knows (but one that cannot read the bus), at the standard pace:
// a user's command answered within a second (0.3 s on a built-in port), the signal at least
// twice a second and never more than half of the bus, RDS at least half of what the RDS reader
// alone reads behind the same adapter.
TEST(TunerBus, EveryAdapterServesCommandsSignalAndRdsWithinTheirBudget) {
    constexpr double kSeconds = 60;
    for (const line::AdapterProfile& adapter : line::kAdapterProfiles) {
        if (adapter.cts == line::CtsReport::AlwaysOn) continue;
        sim::BoardConfig config;
        config.adapter = adapter;
        TunerRig rig(config);
        rig.ask("T91400");
        rig.run(3000);  // RDS set up, the FIFO emptied
        const std::size_t from = rig.heard.size();
        const std::int64_t startNs = rig.board.nowNs();
        const auto signalBefore = rig.bus.counts().signalBusNs;
        rig.run(kSeconds * 1000);
        const double seconds = os::secondsOfNs(rig.board.nowNs() - startNs);
        const double signalPerS = static_cast<double>(rig.count('S', from)) / seconds;
        const double groupsPerS = static_cast<double>(rig.count('R', from)) / seconds;
        const double signalShare =
            os::secondsOfNs(rig.bus.counts().signalBusNs - signalBefore) / seconds;
        // Commands at awkward moments: each a little later into the exchange in hand.
        std::int64_t slowestNs = 0;
        for (int k = 0; k < 5; ++k) {
            rig.run(1000 + 37 * k);
            const std::int64_t asked = rig.board.nowNs();
            const Lines reply = rig.ask("Y" + std::to_string(40 + k));
            EXPECT_EQ(reply, Lines{"Y" + std::to_string(40 + k)}) << adapter.name;
            slowestNs = std::max(slowestNs, rig.heard.back().first - asked);
        }

        sim::SimBoard alone(config);
        modes::RdsSetup setup;
        setup.channel = {receiver::Band::Fm, 9140};
        setup.seconds = kSeconds;
        const modes::RdsReading r = modes::runRds(alone, setup);
        const double alonePerS = static_cast<double>(r.groups) / r.seconds;

        std::printf("%-15s command %4.0f ms, signal %4.1f/s (%2.0f %% of the bus), groups %5.2f/s "
                    "(alone %5.2f/s)\n",
                    adapter.name, os::msOfNs(slowestNs), signalPerS, signalShare * 100,
                    groupsPerS, alonePerS);
        EXPECT_LE(signalShare, 0.5) << adapter.name;
        // A driver that answers CTS from a status 16 ms old takes most of a second for a read of
        // the signal, two for an RDS group: the budget holds, but no figure is worth having.
        if (adapter.cts == line::CtsReport::Cached && adapter.ctsPollNs > 5'000'000) {
            EXPECT_GT(signalPerS, 0) << adapter.name;
            EXPECT_GT(groupsPerS, 0) << adapter.name;
            continue;
        }
        EXPECT_GE(groupsPerS, alonePerS / 2) << adapter.name << ": alone " << alonePerS;
        EXPECT_LE(os::msOfNs(slowestNs), adapter.lineCallNs == 0 ? 300 : 1000) << adapter.name;
        EXPECT_GE(signalPerS, 2) << adapter.name;
    }
}

// On a built-in port at the probe's pace the bus reads more than the station sends: the signal
// at the client's 66 ms, every group.
TEST(TunerBus, AtTheProbesPaceTheSignalKeepsItsIntervalAndEveryGroupComes) {
    TunerRig rig({}, *line::BusPace::ofStep(0.01));
    rig.ask("T91400");
    rig.run(2000);
    const std::size_t from = rig.heard.size();
    rig.run(10'000);
    EXPECT_GE(rig.count('S', from), 150u);
    EXPECT_GE(rig.count('R', from), 112u) << "the station sends 11.4 a second";
}

// One user floods the bus with commands: the signal and RDS keep their turns, and the others'
// commands are served between.
TEST(TunerBus, AFloodOfCommandsStarvesNeitherTheSignalNorRds) {
    TunerRig rig;
    rig.ask("T91400");
    rig.run(3000);
    const std::size_t from = rig.heard.size();
    std::int64_t otherUserWaitedNs = -1;
    for (int round = 0; round < 100; ++round) {
        for (int k = 0; k < 32; ++k) rig.bus.submit(1, "Y" + std::to_string(k));
        if (round == 50) rig.bus.submit(0, "I66");
        const std::size_t before = rig.heard.size();
        rig.run(100);
        for (std::size_t i = before; i < rig.heard.size(); ++i) {
            if (rig.heard[i].second == "I66") otherUserWaitedNs = rig.heard[i].first;
        }
    }
    EXPECT_GE(rig.count('S', from), 20u);
    EXPECT_GE(rig.count('R', from), 10u);
    EXPECT_GE(rig.count('Y', from), 20u);
    EXPECT_GE(otherUserWaitedNs, 0) << "another user's command in turn";
}

// A band start does not hold the bus's loop: no turn longer than one exchange with the chip, the
// signal line (level 0 while the chip cannot be read) at its beat throughout.
TEST(TunerBus, ABandStartGoesAnExchangeATurnAndTheSignalLineKeepsItsBeat) {
    TunerRig rig;
    rig.run(1000);
    for (const char* command : {"M1", "M0", "T91400"}) {
        const std::size_t from = rig.heard.size();
        const std::int64_t askedNs = rig.board.nowNs();
        rig.bus.submit(0, command);
        // Turns as the server's loop takes them, each timed, until the reply's T and 0.5 s on.
        std::int64_t longestTurnNs = 0;
        std::int64_t endNs = askedNs + os::nsOfMs(5000);
        while (rig.board.nowNs() < endNs) {
            const std::int64_t now = rig.board.nowNs();
            const std::int64_t next = rig.bus.nextTurnNs();
            if (next > now) {
                rig.board.DELAY(os::msOfNs(std::min(next, endNs) - now));
                continue;
            }
            rig.bus.turn();
            longestTurnNs = std::max(longestTurnNs, rig.board.nowNs() - now);
            const bool replied = rig.count('T', from) > 0;
            if (replied && endNs > rig.board.nowNs() + os::nsOfMs(500)) {
                endNs = rig.board.nowNs() + os::nsOfMs(500);
            }
        }
        ASSERT_GT(rig.count('T', from), 0u) << command;
        std::int64_t lastNs = askedNs;
        std::int64_t longestGapNs = 0;
        for (std::size_t i = from; i < rig.heard.size(); ++i) {
            if (rig.heard[i].second[0] != 'S') continue;
            longestGapNs = std::max(longestGapNs, rig.heard[i].first - lastNs);
            lastNs = rig.heard[i].first;
        }
        EXPECT_LE(os::msOfNs(longestTurnNs), 100) << command;
        EXPECT_LT(os::msOfNs(longestGapNs), 300) << command;
    }
}

}  // namespace
