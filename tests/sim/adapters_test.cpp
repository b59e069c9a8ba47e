// The receiver on the simulated board behind each adapter the bench meets, virtual clock: what it
// reads is what the board answered, and a chip left powered up starts in FM whatever the break.
#include "line/adapters.h"

#include <gtest/gtest.h>

#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/channel_tune.h"
#include "receiver/receiver.h"
#include "sim/adapter_model.h"
#include "sim/sim_board.h"

namespace {

struct BothBands {
    receiver::ReceiverReadings fm;
    receiver::ReceiverReadings am;
    bool answered = true;
    std::vector<std::string> notices;
    std::vector<std::string> faults;
};

// Two FM starts on a chip an earlier session left powered up (in FM, or in AM, where a POWER_UP
// without a reset or a power-down first would be refused), a station tuned and its status read;
// then the AM start, a station and its status.
BothBands readBothBands(const line::AdapterProfile& adapter, sim::ChipModel::State leftIn) {
    sim::BoardConfig config;
    config.adapter = adapter;
    config.chipLeftIn = leftIn;
    sim::SimBoard board(config);
    EXPECT_EQ(line::openFirstPort(board, {2}), 2);
    receiver::Receiver rx(board);
    BothBands r;
    receiver::BandStartup startup(
        rx, [](int) {}, [&r](const std::string& text) { r.notices.push_back(text); });
    startup.startFm();
    startup.startFm();
    rx.FM_Tune_Freq(9140);
    rx.wait(100);
    rx.FM_Tune_Status();
    r.fm = rx.readings();
    r.answered = rx.answered();
    startup.startAm();
    rx.AM_Tune_Freq(1000);
    rx.wait(100);
    rx.AM_Tune_Status();
    r.am = rx.readings();
    r.answered = r.answered && rx.answered();
    r.faults = board.slave().faults();
    return r;
}

void expectSame(const receiver::ReceiverReadings& got, const receiver::ReceiverReadings& want,
                const std::string& what) {
    EXPECT_EQ(got.Status, want.Status) << what;
    EXPECT_EQ(got.Freq, want.Freq) << what;
    EXPECT_EQ(got.RSSI, want.RSSI) << what;
    EXPECT_EQ(got.SNR, want.SNR) << what;
    EXPECT_EQ(got.AntCap, want.AntCap) << what;
}

TEST(Adapters, EveryAdapterThatReportsCtsReadsWhatTheBoardAnswered) {
    const BothBands builtIn = readBothBands(line::kBuiltInUart, sim::ChipModel::State::Fm);
    // The board's stations at 91.40 MHz and 1000 kHz; the status as the reply leaves it: clear to
    // send, STCINT acknowledged by the status command itself.
    EXPECT_EQ(builtIn.fm.Status, 0x80);
    EXPECT_EQ(builtIn.fm.Freq, 9140);
    EXPECT_EQ(builtIn.fm.RSSI, 50);
    EXPECT_EQ(builtIn.fm.SNR, 25);
    EXPECT_EQ(builtIn.am.Freq, 1000);
    EXPECT_EQ(builtIn.am.RSSI, 44);
    EXPECT_EQ(builtIn.am.SNR, 20);
    for (const line::AdapterProfile& adapter : line::kAdapterProfiles) {
        if (adapter.cts == line::CtsReport::AlwaysOn) continue;  // reads nothing: see the probe
        for (const auto leftIn : {sim::ChipModel::State::Fm, sim::ChipModel::State::Am}) {
            const std::string what =
                std::string(adapter.name) +
                (leftIn == sim::ChipModel::State::Fm ? ", left in FM" : ", left in AM");
            const BothBands r = readBothBands(adapter, leftIn);
            EXPECT_TRUE(r.answered) << what;
            expectSame(r.fm, builtIn.fm, what + ": FM");
            expectSame(r.am, builtIn.am, what + ": AM");
            EXPECT_TRUE(r.faults.empty()) << what << ": " << r.faults.front();
            // Where the break is refused the FM start says so, once, and powers the chip down
            // over the bus instead of resetting it.
            if (adapter.breakKind == line::BreakKind::Refused) {
                EXPECT_EQ(r.notices, std::vector<std::string>{receiver::kNoResetNotice}) << what;
            } else {
                EXPECT_TRUE(r.notices.empty()) << what;
            }
        }
    }
}

// A CH340 without a break sends a NUL at 46 baud: TXD low for its start and eight data bits
// (9 / 46 s, 195.65 ms) however long the break was asked for, and switching the break off
// returns only 11 bit times (239.13 ms) after it went on. A second request while one is going out
// queues its NUL after the first one's stop bit.
TEST(Adapters, AFakedBreakHoldsTxdLowForItsNulAndItsReleaseWaitsForIt) {
    sim::AdapterModel ch340(*line::adapterNamed("ch340"));
    constexpr std::int64_t ms = 1'000'000;
    constexpr std::int64_t t0 = 5'000 * ms;
    EXPECT_FALSE(ch340.txdLow(t0));
    EXPECT_FALSE(ch340.setBreak(true, t0).refused);
    EXPECT_TRUE(ch340.txdLow(t0));
    EXPECT_TRUE(ch340.txdLow(t0 + 195 * ms));
    EXPECT_FALSE(ch340.txdLow(t0 + 196 * ms)) << "low for 9 bits only";
    const sim::AdapterModel::BreakAnswer off = ch340.setBreak(false, t0 + 10 * ms);
    EXPECT_NEAR(static_cast<double>(off.blockNs), 229.13 * ms, 0.01 * ms);
    // Asked for longer than the NUL lasts: the release returns at once, TXD long since high.
    EXPECT_FALSE(ch340.setBreak(true, t0 + 1'000 * ms).refused);
    EXPECT_EQ(ch340.setBreak(false, t0 + 1'500 * ms).blockNs, 0);
    EXPECT_FALSE(ch340.txdLow(t0 + 1'300 * ms));

    sim::AdapterModel clone(*line::adapterNamed("pl2303-clone"));
    EXPECT_TRUE(clone.setBreak(true, t0).refused);
    EXPECT_FALSE(clone.txdLow(t0 + ms));
}

// A USB adapter behind a hub (or passed into a virtual machine) takes 5 ms a line call: one
// GET_INT_STATUS poll lasts longer than the 500 ms a tune is given. A chip that finishes after
// the first poll asked (here 700 ms for an AM tune, as a busy machine makes it seem) is asked again
// until it has had three polls, and seen to finish; one that never finishes is still given up.
TEST(Adapters, ATuneOnASlowPortIsPolledUntilTheChipHasHadItsChance) {
    line::AdapterProfile slow = *line::adapterNamed("pl2303");
    slow.lineCallNs = 5'000'000;
    sim::BoardConfig config;
    config.adapter = slow;
    config.timing.amChannelNs = 700'000'000;
    config.timing.neverComplete = {1045};
    sim::SimBoard board(config);
    ASSERT_EQ(line::openFirstPort(board, {2}), 2);
    receiver::Receiver rx(board);
    receiver::BandStartup(rx, [](int) {}).startAm();
    EXPECT_EQ(receiver::tuneChannel(rx, receiver::Band::Am, 1000, 500), receiver::TuneOutcome::Ok);
    const std::int64_t startNs = board.clock().nowNs();
    EXPECT_EQ(receiver::tuneChannel(rx, receiver::Band::Am, 1045, 500),
              receiver::TuneOutcome::Timeout);
    EXPECT_LT(board.clock().nowNs() - startNs, 5'000'000'000) << "given up after a few polls";
}

}  // namespace
