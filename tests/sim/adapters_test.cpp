// The receiver on the simulated board behind each adapter the bench meets, virtual clock: what it
// reads is what the board answered, and a chip left powered up starts in FM whatever the break.
#include "line/adapters.h"

#include <gtest/gtest.h>

#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/receiver.h"
#include "sim/sim_board.h"

namespace {

struct BothBands {
    receiver::ReceiverReadings fm;
    receiver::ReceiverReadings am;
    bool answered = true;
    std::vector<std::string> notices;
    std::vector<std::string> faults;
};

// Two FM starts on a chip an earlier session left powered up in FM, a station tuned and its
// status read; then the AM start, a station and its status.
BothBands readBothBands(const line::AdapterProfile& adapter) {
    sim::BoardConfig config;
    config.adapter = adapter;
    config.chipLeftIn = sim::ChipModel::Mode::Fm;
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
    const BothBands builtIn = readBothBands(line::kBuiltInUart);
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
        const BothBands r = readBothBands(adapter);
        EXPECT_TRUE(r.answered) << adapter.name;
        expectSame(r.fm, builtIn.fm, std::string(adapter.name) + " FM");
        expectSame(r.am, builtIn.am, std::string(adapter.name) + " AM");
        EXPECT_TRUE(r.faults.empty()) << adapter.name << ": " << r.faults.front();
        // Where the break is refused the FM start says so, once, and powers the chip down over
        // the bus instead of resetting it.
        if (adapter.breakKind == line::BreakKind::Refused) {
            EXPECT_EQ(r.notices, std::vector<std::string>{receiver::kNoResetNotice})
                << adapter.name;
        } else {
            EXPECT_TRUE(r.notices.empty()) << adapter.name;
        }
    }
}

}  // namespace
