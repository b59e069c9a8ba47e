#include "receiver/band_startup.h"

#include <gtest/gtest.h>

#include "recording_line.h"
#include "volume_stand_in.h"

namespace {

using testing_support::decodeTransactions;
using testing_support::LineCall;
using testing_support::RecordingLine;
using Transactions = std::vector<std::string>;

struct BandStartupTest : ::testing::Test {
    RecordingLine line;
    receiver::Receiver rx{line};
    receiver::BandStartup startup{line, rx};
    testing_support::VolumeStandIn slider{rx, 20};
    receiver::MoveVolume move = slider.mover();
};

// The first `count` calls.
std::vector<LineCall> callsBefore(const std::vector<LineCall>& calls, std::size_t count) {
    return {calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST_F(BandStartupTest, FmResetsThroughTxdThenPowersUpSetsVolumeAndTunes) {
    startup.startFm(move);
    const std::vector<LineCall> expectedHead{
        {LineCall::TimeInit},      {LineCall::Txd, 1},        {LineCall::Delay, 0, 200},
        {LineCall::Dtr, 1},        {LineCall::Delay, 0, 0.2}, {LineCall::Rts, 0},
        {LineCall::Delay, 0, 0.2}, {LineCall::Dtr, 0},        {LineCall::Delay, 0, 0.2},
        {LineCall::Delay, 0, 10},  {LineCall::Txd, 0},        {LineCall::Delay, 0, 200},
    };
    EXPECT_EQ(callsBefore(line.calls, expectedHead.size()), expectedHead);
    EXPECT_EQ(decodeTransactions(line.calls),
              (Transactions{"W 22 01 10 05", "W 22 12 00 40 00 00 3F", "W 22 20 00 22 60 00"}));
    // 250 ms and then 50 ms between the power-up frame and the volume frame.
    std::vector<double> waits;
    for (const LineCall& c : line.calls) {
        if (c.kind == LineCall::Delay && c.ms > 2.2) waits.push_back(c.ms);
    }
    EXPECT_EQ(waits, (std::vector<double>{200, 10, 200, 250, 50}));
    for (const LineCall& c : line.calls) {
        EXPECT_NE(c.kind, LineCall::RealTime);
    }
    EXPECT_EQ(slider.position, 63);

    line.clear();
    startup.startFm(move);  // slider already at 63: no volume frame
    EXPECT_EQ(decodeTransactions(line.calls),
              (Transactions{"W 22 01 10 05", "W 22 20 00 22 60 00"}));
}

TEST_F(BandStartupTest, AmPowersDownAndUpOverTheBusWithPriorityAroundThePowerUpOnly) {
    startup.startAm(move);
    EXPECT_EQ(decodeTransactions(line.calls),
              (Transactions{"W 22 11", "W 22 14", "R 23 N", "W 22 01 11 05", "W 22 14", "R 23 N",
                            "W 22 14", "R 23 N", "W 22 12 00 40 00 00 3F", "W 22 40 00 02 25 00"}));
    // REALTIME ... NORMALTIME hold exactly the power-up frame's line calls.
    std::size_t raised = 0;
    std::size_t lowered = 0;
    for (std::size_t i = 0; i < line.calls.size(); ++i) {
        if (line.calls[i].kind == LineCall::RealTime) raised = i;
        if (line.calls[i].kind == LineCall::NormalTime) lowered = i;
        EXPECT_NE(line.calls[i].kind, LineCall::Txd);
    }
    ASSERT_LT(raised, lowered);
    const std::vector<LineCall> inside(line.calls.begin() + static_cast<std::ptrdiff_t>(raised) + 1,
                                       line.calls.begin() + static_cast<std::ptrdiff_t>(lowered));
    EXPECT_EQ(decodeTransactions(inside), Transactions{"W 22 01 11 05"});
    EXPECT_EQ(inside.front(), (LineCall{LineCall::Dtr, 1}));  // starts with the START
    EXPECT_EQ(line.calls[lowered + 1], (LineCall{LineCall::Delay, 0, 250}));

    line.clear();
    startup.startAm(move);
    EXPECT_EQ(decodeTransactions(line.calls).back(), "W 22 40 00 02 25 00");
    EXPECT_EQ(decodeTransactions(line.calls).size(), 9u);  // no volume frame this time
}

}  // namespace
