// The read-back measurement on the simulated board behind each adapter, on its virtual clock.
#include "line/read_back.h"

#include <gtest/gtest.h>

#include "line/adapters.h"
#include "line/port_text.h"
#include "receiver/receiver.h"
#include "sim/sim_board.h"

namespace {

line::ReadBack measuredOn(sim::BoardConfig config) {
    sim::SimBoard board(std::move(config));
    EXPECT_NE(board.OPENCOM("COM2:9600,N,8,1"), 0);
    const line::ReadBack r = line::measureReadBack(board);
    EXPECT_EQ(board.readBack().delayNs, r.delayNs) << "kept on the port";
    EXPECT_TRUE(board.slave().faults().empty()) << "SCL held low: no START, no STOP";
    return r;
}

// Fresh ports follow at once after two edges; a cached status is waited out at its worst (its
// report delay plus one poll), wherever in its poll period the adapter reports, and not much
// longer; an adapter that never reports CTS does not follow, stuck on.
TEST(ReadBack, EachAdapterIsWaitedOutAtItsWorstAndNoLonger) {
    for (const line::AdapterProfile& adapter : line::kAdapterProfiles) {
        for (const double phase : {0.0, 0.3, 0.55, 0.8}) {
            sim::BoardConfig config;
            config.adapter = adapter;
            config.adapterPhaseNs = static_cast<std::int64_t>(
                phase * static_cast<double>(std::max<std::int64_t>(adapter.ctsPollNs, 1'000'000)));
            const line::ReadBack r = measuredOn(config);
            const std::string what = std::string(adapter.name) + " at " + std::to_string(phase);
            EXPECT_TRUE(r.measured) << what;
            switch (adapter.cts) {
                case line::CtsReport::Fresh:
                    EXPECT_TRUE(r.follows) << what;
                    EXPECT_EQ(r.delayNs, 0) << what;
                    EXPECT_EQ(r.edges, 2) << what;
                    break;
                case line::CtsReport::Cached: {
                    const std::int64_t worst = adapter.ctsReportNs + adapter.ctsPollNs;
                    EXPECT_TRUE(r.follows) << what;
                    EXPECT_EQ(r.edges, 8) << what;
                    EXPECT_GE(r.delayNs, worst) << what;
                    EXPECT_LE(r.delayNs, worst * 3 / 2) << what;
                    // Read every 0.1 ms: an edge is seen at most that (and a read) late.
                    EXPECT_LE(r.slowestNs, worst + 100'000 + adapter.ctsReadNs) << what;
                    break;
                }
                case line::CtsReport::AlwaysOn:
                    EXPECT_FALSE(r.follows) << what;
                    EXPECT_TRUE(r.stuckOn) << what;
                    break;
            }
        }
    }
}

// Real adapters do not report on the profiles' round numbers: a report delay anywhere between,
// at any phase of the poll, is still waited out whole (the delay is rounded up to its 0.1 ms
// steps, never down).
TEST(ReadBack, AReportDelayOffTheTenthsIsStillWaitedOutWhole) {
    for (const std::int64_t reportNs : {810'000, 850'000, 880'000, 1'230'000, 1'470'000}) {
        for (const double phase : {0.05, 0.35, 0.65, 0.95}) {
            line::AdapterProfile adapter = *line::adapterNamed("pl2303");
            adapter.ctsReportNs = reportNs;
            sim::BoardConfig config;
            config.adapter = adapter;
            config.adapterPhaseNs = static_cast<std::int64_t>(phase * 1e6);
            const line::ReadBack r = measuredOn(config);
            const std::string what = std::to_string(reportNs) + " ns at " + std::to_string(phase);
            EXPECT_TRUE(r.follows) << what;
            EXPECT_GE(r.delayNs, reportNs + adapter.ctsPollNs) << what;
            EXPECT_EQ(r.delayNs % 100'000, 0) << what;
        }
    }
}

TEST(ReadBack, CtsThatNeverMovesIsNoDelayButAFault) {
    for (const auto wiring : {sim::CtsWiring::NotWired, sim::CtsWiring::StuckOn}) {
        sim::BoardConfig config;
        config.cts = wiring;
        const line::ReadBack r = measuredOn(config);
        EXPECT_FALSE(r.follows);
        EXPECT_EQ(r.stuckOn, wiring == sim::CtsWiring::StuckOn);
        EXPECT_EQ(r.delayNs, 0) << "the bus reads as it always did";
    }
}

// A chip still sending a byte from a session that was cut off holds SDA low: the measurement
// clocks it out (SDA released, so the acknowledge slot ends its read) and measures the port as
// if it had not been there; the first frames after it are answered.
TEST(ReadBack, AChipHoldingSdaFromACutTransferIsClockedFreeFirst) {
    sim::BoardConfig config;
    config.adapter = *line::adapterNamed("ch340");
    config.chipLeftIn = sim::ChipModel::State::Am;
    config.interruptedRead = true;
    sim::SimBoard board(config);
    ASSERT_EQ(line::openFirstPort(board, {2}), 2);
    const line::ReadBack r = board.readBack();
    EXPECT_TRUE(r.follows);
    EXPECT_EQ(r.clearingClocks, 4) << "the rest of its byte";
    EXPECT_GE(r.delayNs, config.adapter.ctsReportNs + config.adapter.ctsPollNs);
    // The STOP after it ends the read the chip was left in; from there every frame is answered.
    board.slave().clearLog();
    receiver::Receiver rx(board);
    rx.AM_Tune_Freq(1000);
    rx.wait(100);
    rx.AM_Tune_Status();
    EXPECT_TRUE(rx.answered());
    EXPECT_EQ(rx.readings().Freq, 1000);
    EXPECT_EQ(rx.readings().RSSI, 44);
    EXPECT_TRUE(board.slave().faults().empty());
}

}  // namespace
