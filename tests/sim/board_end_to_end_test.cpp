#include <limits>
#include <random>

#include "sim_rig.h"

namespace {

using testing_support::SimRig;

TEST(BoardEndToEnd, FmStartTunesTo8800) {
    SimRig rig;
    rig.startFm();
    rig.rx.FM_Tune_Status();
    EXPECT_EQ(rig.rx.readings().Freq, 8800);
    EXPECT_EQ(rig.board.chip().state(), sim::ChipModel::State::Fm);
    EXPECT_TRUE(rig.faults().empty());
}

TEST(BoardEndToEnd, AmStartThenTuneReadsTheStation) {
    SimRig rig;
    rig.volume.position = 20;
    rig.startAm();
    EXPECT_EQ(rig.board.chip().property(0x4000), 63);
    rig.rx.AM_Tune_Freq(1000);
    rig.rx.wait(500);
    rig.rx.AM_Tune_Status();
    EXPECT_EQ(rig.rx.readings().Freq, 1000);
    EXPECT_EQ(rig.rx.readings().RSSI, 44);
    EXPECT_EQ(rig.rx.readings().SNR, 20);
    EXPECT_EQ(rig.rx.readings().Status & 0xC0, 0x80);
    EXPECT_TRUE(rig.faults().empty());
}

TEST(BoardEndToEnd, EveryCommandRunsWithoutProtocolFaults) {
    SimRig rig;
    rig.startFm();
    rig.rx.FM_Tune_Freq(9140);
    rig.rx.FM_Seek_Freq();
    rig.rx.wait(1000);
    rig.rx.FM_Tune_Status();
    rig.startAm();
    rig.rx.Get_Int_Status();
    rig.rx.AM_Tune_Freq(549);
    rig.rx.wait(500);
    rig.rx.AM_Tune_Status();
    rig.rx.AM_RSQ_Status();
    rig.rx.Set_Property(0x3402, 9);
    rig.rx.AM_Seek_Freq();
    rig.rx.wait(2000);
    rig.rx.AM_Tune_Status();
    rig.rx.GPIO_CTL(2);
    rig.rx.GPIO_SET(0);
    rig.rx.GPIO_SET(2);
    for (int p : {0x3102, 0x3303, 0x3403, 0x3404, 0x4000}) rig.rx.Set_Property(p, 5);
    rig.rx.PowerDown();
    EXPECT_TRUE(rig.faults().empty());
    EXPECT_EQ(rig.rx.readings().Freq, 612);  // the seek from 549 found the next station
}

// Centuries of virtual time: the clock stops at the end of its range, and the chip still
// answers there (nothing wraps, which the sanitizer build would report).
TEST(BoardEndToEnd, VirtualTimeStopsAtTheEndOfItsRangeInsteadOfWrapping) {
    SimRig rig;
    rig.startAm();
    for (int day = 0; day < 110'000; ++day) rig.board.DELAY(24.0 * 3600 * 1000);
    EXPECT_EQ(rig.board.clock().nowNs(), std::numeric_limits<std::int64_t>::max());
    rig.rx.AM_Tune_Freq(1000);
    rig.rx.Get_Int_Status();
    rig.board.DELAY(500);
    EXPECT_EQ(rig.board.clock().nowNs(), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(rig.faults().empty());
}

// Random line call streams: whatever the master does, the board neither crashes nor hangs, and
// keeps the wired-AND rule (CTS on exactly while someone holds SDA low, once its edges have
// settled: a rise takes microseconds, the level shifter too).
TEST(BoardEndToEnd, RandomLineCallsNeverBreakTheBoard) {
    std::mt19937 rng(4735);
    for (int round = 0; round < 200; ++round) {
        SimRig rig;
        if (round % 3 == 0) rig.startAm();
        std::uniform_int_distribution<int> op(0, 5);
        for (int i = 0; i < 2000; ++i) {
            switch (op(rng)) {
                case 0:
                    rig.board.DTR(static_cast<int>(rng() % 2));
                    break;
                case 1:
                    rig.board.RTS(static_cast<int>(rng() % 2));
                    break;
                case 2:
                    rig.board.TXD(rng() % 50 == 0 ? 1 : 0);
                    break;
                case 3: {
                    rig.board.DELAY(0.05);
                    const int cts = rig.board.CTS();
                    ASSERT_EQ(cts != 0, !rig.board.sdaHigh());
                    break;
                }
                case 4:
                    rig.board.DELAY(static_cast<double>(rng() % 1000) / 10.0);
                    break;
                case 5:
                    rig.rx.bus().i2cOut(static_cast<int>(rng()));
                    break;
            }
        }
        rig.board.CLOSECOM();
        rig.board.DTR(1);
        ASSERT_EQ(rig.board.CTS(), 0);  // a closed port reads nothing
    }
}

}  // namespace
