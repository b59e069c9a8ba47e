// The simulated chip's RDS: groups of the tuned station into a FIFO of 25, as FM_RDS_STATUS and
// the RDS properties ask (virtual clock).
#include <gtest/gtest.h>

#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/channel_tune.h"
#include "receiver/chip_command.h"
#include "receiver/commands.h"
#include "receiver/rds_status.h"
#include "sim/sim_board.h"

namespace {

namespace si = receiver::si4735;

// FM_RDS_STATUS with `arg`, its reply read once the chip is clear to send.
receiver::RdsStatus statusOf(receiver::Receiver& rx, int arg) {
    return receiver::rdsStatusOf(
        receiver::runCommand(rx, receiver::rdsStatusFrame(arg), si::kRdsStatusReplyBytes).reply);
}

struct Tuned {
    sim::SimBoard board;
    receiver::Receiver rx{board};

    // FM started, `channel` tuned, RDS configured as `config` (RDSEN and BLETHA..D).
    explicit Tuned(int channel, int config = si::kRdsLetEveryBlockIn | si::kRdsEnable) {
        EXPECT_EQ(line::openFirstPort(board, {2}), 2);
        receiver::BandStartup(rx, [](int) {}).startFm();
        EXPECT_EQ(receiver::tuneChannel(rx, receiver::Band::Fm, channel, 500),
                  receiver::TuneOutcome::Ok);
        EXPECT_FALSE(receiver::setProperty(rx, si::PROP_FM_RDS_INT_SOURCE, 0x0001).refused());
        EXPECT_FALSE(receiver::setProperty(rx, si::PROP_FM_RDS_CONFIG, config).refused());
    }
    receiver::RdsStatus status(int arg = 0) { return statusOf(rx, arg); }
};

// Left alone for three seconds (34 groups), the FIFO holds 25 and says it lost the rest; each
// read takes the oldest; INTACK clears GRPLOST; STATUSONLY takes nothing; MTFIFO empties it.
TEST(RdsFifo, HoldsTwentyFiveGroupsAndSaysWhenItLostMore) {
    Tuned t(9140);
    t.rx.wait(3000);
    receiver::RdsStatus s = t.status(si::kRdsStatusOnly);
    EXPECT_TRUE(s.sync);
    EXPECT_TRUE(s.groupsLost);
    EXPECT_EQ(s.fifoUsed, 25);
    EXPECT_EQ(s.group.blocks[0], 0xD3C2) << "the station's PI";
    const receiver::RdsStatus again = t.status(si::kRdsStatusOnly | si::kRdsIntAck);
    EXPECT_EQ(again.group.blocks, s.group.blocks) << "STATUSONLY took none";
    EXPECT_TRUE(again.groupsLost) << "said once more, then acknowledged";
    // Each read takes the oldest group: the next read has the one after it.
    const receiver::RdsStatus first = t.status();
    const receiver::RdsStatus second = t.status();
    EXPECT_EQ(first.group.blocks, s.group.blocks);
    EXPECT_NE(second.group.blocks, first.group.blocks);
    EXPECT_EQ(t.status(si::kRdsEmptyFifo | si::kRdsIntAck).fifoUsed, 0);
    EXPECT_FALSE(t.status().groupsLost) << "emptied and acknowledged, nothing lost since";
}

// The status byte's RDSINT follows RDSRECV once a group is in, and INTACK clears it.
TEST(RdsFifo, RdsIntSaysAGroupCameAndIntAckClearsIt) {
    Tuned t(9140);
    // RDSRECV once five groups are in (440 ms), so that none comes while the status is read.
    EXPECT_FALSE(receiver::setProperty(t.rx, si::PROP_FM_RDS_INT_FIFO_COUNT, 5).refused());
    t.status(si::kRdsIntAck | si::kRdsEmptyFifo);
    t.rx.Read_Status();
    EXPECT_EQ(t.rx.readings().Status & si::kStatusRdsInt, 0);
    t.rx.wait(600);
    t.rx.Read_Status();
    EXPECT_NE(t.rx.readings().Status & si::kStatusRdsInt, 0);
    const receiver::RdsStatus s = t.status(si::kRdsIntAck | si::kRdsEmptyFifo);
    EXPECT_NE(s.interrupts & 0x01, 0) << "RDSRECV";
    t.rx.Read_Status();
    EXPECT_EQ(t.rx.readings().Status & si::kStatusRdsInt, 0);
}

// BLETH 0 lets only blocks without errors in; 3 lets every block in with its level. Near the
// noise floor sync is mostly lost and what comes is damaged; a channel without RDS gives nothing,
// and neither does RDS left off.
TEST(RdsFifo, BlockErrorsFollowTheSignalAndTheThresholdsFilterThem) {
    const auto levels = [](int channel, int config, int seconds) {
        Tuned t(channel, config);
        std::array<int, 4> count{};
        int groups = 0;
        const std::int64_t endNs = t.board.clock().nowNs() + std::int64_t{seconds} * 1'000'000'000;
        while (t.board.clock().nowNs() < endNs) {
            const receiver::RdsStatus s = t.status(si::kRdsIntAck);
            if (s.hasGroup()) {
                ++groups;
                for (const int ble : s.group.errors) ++count[static_cast<std::size_t>(ble)];
            }
            if (s.fifoUsed <= 1) t.rx.wait(100);
        }
        return std::pair{groups, count};
    };
    const int every = si::kRdsLetEveryBlockIn | si::kRdsEnable;
    const auto [strong, strongLevels] = levels(9140, every, 10);
    // One read a group, at the standard pace 130 ms a read: 7.7 of the 11.4 a second.
    EXPECT_GE(strong, 70);
    EXPECT_EQ(strongLevels[1] + strongLevels[2] + strongLevels[3], 0)
        << "a strong station is clean";
    const auto [fair, fairLevels] = levels(9420, every, 10);
    EXPECT_GT(fairLevels[1] + fairLevels[2], 0) << "SNR 15: some blocks corrected";
    const auto [clean, cleanLevels] = levels(9420, si::kRdsEnable, 10);
    EXPECT_LT(clean, fair) << "BLETH 0 keeps the corrected groups out";
    EXPECT_EQ(cleanLevels[1] + cleanLevels[2] + cleanLevels[3], 0);
    const auto [faint, faintLevels] = levels(9700, every, 10);
    EXPECT_LT(faint, strong / 2) << "at the noise floor sync comes and goes";
    EXPECT_EQ(levels(8850, every, 3).first, 0) << "no RDS on this station";
    EXPECT_EQ(levels(9140, 0, 3).first, 0) << "RDS left off";
}

// A tune leaves what the FIFO holds: the old channel's groups come first until it is emptied.
TEST(RdsFifo, ATuneKeepsTheOldChannelsGroupsUntilMtfifo) {
    Tuned t(9140);
    t.rx.wait(1000);
    EXPECT_EQ(receiver::tuneChannel(t.rx, receiver::Band::Fm, 10230, 500),
              receiver::TuneOutcome::Ok);
    EXPECT_EQ(t.status(si::kRdsStatusOnly).group.blocks[0], 0xD3C2) << "91.40's groups are kept";
    t.status(si::kRdsEmptyFifo | si::kRdsIntAck);
    t.rx.wait(1000);
    int groups = 0;
    for (int read = 0; read < 20; ++read) {
        const receiver::RdsStatus s = t.status(si::kRdsIntAck);
        groups += s.hasGroup();
        if (s.hasGroup()) {
            EXPECT_EQ(s.group.blocks[0], 0x6204) << "after MTFIFO only 102.30's";
        }
    }
    EXPECT_GT(groups, 10);
}

// Each block has its own threshold: BLETHA in bits 15:14 down to BLETHD in bits 9:8.
TEST(RdsFifo, EachBlocksThresholdHoldsForThatBlock) {
    for (int block = 0; block < 4; ++block) {
        // Every block let in with any error level but this one, which must be clean.
        const int config = (0xFF00 & ~(0x3 << (14 - 2 * block))) | si::kRdsEnable;
        Tuned t(9420, config);
        std::array<int, 4> damaged{};
        for (int read = 0; read < 400; ++read) {
            const receiver::RdsStatus s = t.status(si::kRdsIntAck);
            for (int b = 0; b < 4 && s.hasGroup(); ++b) {
                damaged[static_cast<std::size_t>(b)] +=
                    s.group.errors[static_cast<std::size_t>(b)] > 0;
            }
            if (s.fifoUsed <= 1) t.rx.wait(100);
        }
        for (int b = 0; b < 4; ++b) {
            if (b == block) {
                EXPECT_EQ(damaged[static_cast<std::size_t>(b)], 0) << "block " << b;
            } else {
                EXPECT_GT(damaged[static_cast<std::size_t>(b)], 0)
                    << "block " << b << " with " << block << " clean";
            }
        }
    }
}

TEST(RdsFifo, AmHasNoRds) {
    sim::SimBoard board;
    ASSERT_EQ(line::openFirstPort(board, {2}), 2);
    receiver::Receiver rx(board);
    receiver::BandStartup(rx, [](int) {}).startAm();
    const receiver::RdsStatus s = statusOf(rx, si::kRdsIntAck);
    EXPECT_TRUE(s.clearToSend);
    EXPECT_TRUE(s.refused);
    EXPECT_FALSE(s.hasGroup());
}

}  // namespace
