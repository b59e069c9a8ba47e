/*
 * Runs seeks on the simulated chip over bands whose stations each test gives, and checks where
 * they end. A seek takes virtual time, so a test starts one and then moves the board's clock with
 * DELAY before it reads the result. The wait matters: the AM tune status command carries CANCEL
 * and ends a seek still running, while the interrupt status leaves it going.
 */
#include "receiver/commands.h"
#include "sim_rig.h"

namespace {

using testing_support::boardWith;
using testing_support::SimRig;
namespace cmd = receiver::si4735;

constexpr int kBandLimit = 0x80;

struct SeekCase {
    const char* name;
    int from;
    int spacing;        // 0: leave the chip's
    int rssiThreshold;  // -1: leave the chip's
    int expectFreq;
    bool expectBandLimit;
};

TEST(Seek, AmSeekStopsOnTheFirstGoodChannelOnItsRasterOrAtTheBandEdge) {
    const std::vector<sim::Station> am{{1009, {20, 10}},  // weaker than the default 25 dBuV
                                       {1018, {40, 18}},
                                       {1020, {60, 30}},  // off the 9 kHz raster from 1000
                                       {1700, {40, 18}},
                                       {6010, {40, 18}}};
    // From 1000 in steps of 9 the seek meets 1009, whose 20 is under the default 25, and goes on
    // to 1018; a threshold of 15 lets it stop on 1009. From 1021 it steps from 1696 to 1705, past
    // the station on 1700.
    const std::vector<SeekCase> cases{
        {"skips the weak one", 1000, 9, -1, 1018, false},
        {"weak one is enough with a lower threshold", 1000, 9, 15, 1009, false},
        {"10 kHz raster finds the other", 1000, 10, -1, 1020, false},
        {"band edge of medium wave", 1021, 9, -1, 1705, true},
        {"short wave raster", 6000, 5, -1, 6010, false},
    };
    for (const SeekCase& c : cases) {
        // A new board for each row, so that no property set for one row holds in the next.
        SimRig rig(boardWith({}, am));
        rig.startAm();
        rig.rx.AM_Tune_Freq(c.from);
        rig.board.DELAY(100);
        if (c.spacing) rig.rx.Set_Property(cmd::PROP_AM_SEEK_FREQ_SPACING, c.spacing);
        if (c.rssiThreshold >= 0) {
            rig.rx.Set_Property(cmd::PROP_AM_SEEK_RSSI_THRESHOLD, c.rssiThreshold);
        }
        rig.rx.AM_Seek_Freq();
        // The longest row, 1021 to 1705, is 76 steps, about 6.1 s at 80 ms each.
        rig.board.DELAY(10'000);
        // Leaves only the bytes of the tune status to be counted below.
        rig.board.slave().clearLog();
        rig.rx.AM_Tune_Status();
        EXPECT_EQ(rig.rx.readings().Freq, c.expectFreq) << c.name;
        // The band-limit flag is in reply byte 1, which the receiver layer ignores: read the log.
        const auto& log = rig.board.slave().log();
        int resp1 = -1;
        int read = 0;
        for (const auto& e : log) {
            if (e.kind == sim::BusEvent::Byte && e.read && read++ == 1) resp1 = e.value;
        }
        EXPECT_EQ((resp1 & kBandLimit) != 0, c.expectBandLimit) << c.name;
        EXPECT_TRUE(rig.faults().empty()) << c.name;
    }
}

TEST(Seek, TuneStatusDuringASeekShowsHowFarItHasGotAndCancelStopsIt) {
    SimRig rig(boardWith({}, {{1450, {40, 20}}}));
    rig.startAm();
    rig.rx.AM_Tune_Freq(1000);
    rig.board.DELAY(100);
    rig.rx.Set_Property(cmd::PROP_AM_SEEK_FREQ_SPACING, 10);
    rig.rx.AM_Seek_Freq();
    // 45 channels at 80 ms: the 2 s of the bench's seek is not enough.
    rig.board.DELAY(2000);
    rig.rx.AM_Tune_Status();  // carries CANCEL: the seek stops where it is
    const int stoppedAt = rig.rx.readings().Freq;
    // 2000 ms is about 25 channels of 80 ms, so the seek should stand near 1250.
    EXPECT_GT(stoppedAt, 1200);
    EXPECT_LT(stoppedAt, 1450);
    EXPECT_EQ((stoppedAt - 1000) % 10, 0);
    // 1450 is then some 20 channels or 1.6 s away: a seek still running would reach it in this
    // wait.
    rig.board.DELAY(5000);
    rig.rx.AM_Tune_Status();
    EXPECT_EQ(rig.rx.readings().Freq, stoppedAt);
}

TEST(Seek, InterruptStatusShowsSeekCompleteOnceTheSeekHasEnded) {
    SimRig rig(boardWith({}, {{1040, {40, 20}}}));
    rig.startAm();
    rig.rx.AM_Tune_Freq(1000);
    rig.board.DELAY(100);
    rig.rx.AM_Tune_Status();  // INTACK: the tune's STCINT is cleared
    rig.rx.AM_Seek_Freq();    // four channels of 10 kHz at 80 ms
    // The four channels need 320 ms: after 100 ms the seek is still going, after 400 ms more it is
    // over.
    rig.board.DELAY(100);
    rig.rx.Get_Int_Status();
    EXPECT_EQ(rig.rx.readings().Status, cmd::kStatusCts);
    rig.board.DELAY(400);
    rig.rx.Get_Int_Status();
    EXPECT_EQ(rig.rx.readings().Status, cmd::kStatusCts | cmd::kStatusStcInt);
    rig.rx.AM_Tune_Status();
    EXPECT_EQ(rig.rx.readings().Freq, 1040);
}

TEST(Seek, FmSeekUsesTheFmRasterAndThresholds) {
    SimRig rig(boardWith({{8830, {15, 2}}, {8870, {42, 18}}}, {}));
    rig.startFm();
    rig.rx.FM_Seek_Freq();
    rig.board.DELAY(1000);
    rig.rx.FM_Tune_Status();
    EXPECT_EQ(rig.rx.readings().Freq, 8870);
    EXPECT_EQ(rig.rx.readings().RSSI, 42);
    EXPECT_TRUE(rig.faults().empty());
}

}  // namespace
