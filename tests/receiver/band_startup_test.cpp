#include "receiver/band_startup.h"

#include <gtest/gtest.h>

#include "recording_line.h"
#include "volume_stand_in.h"

namespace {

using testing_support::RecordingLine;
using testing_support::transcript;
using Transcript = std::vector<std::string>;

// The order of the members matters: rx is built on line, slider on rx, and startup on both, and
// members are initialised as declared.
struct BandStartupTest : ::testing::Test {
    RecordingLine line;
    receiver::Receiver rx{line};
    testing_support::VolumeStandIn slider{rx, 20};
    receiver::BandStartup startup{rx, slider.mover()};
};

// Each start twice: first with the volume slider elsewhere, then with it already at 63.
TEST_F(BandStartupTest, BothStartsInOrderWithTheirWaitsAndTheVolumeOnlyWhenItMoves) {
    const Transcript fmReset{"TIMEINIT", "TXD 1",    "wait 200",      "stop",     "wait 10",
                             "TXD 0",    "wait 200", "W 22 01 10 05", "wait 250", "wait 50"};
    const Transcript amPowerCycle{"W 22 11",       "wait 200",   "W 22 14",  "R 23 N",  "REALTIME",
                                  "W 22 01 11 05", "NORMALTIME", "wait 250", "W 22 14", "R 23 N",
                                  "W 22 14",       "R 23 N",     "wait 50"};
    // The last byte, 0x3F, is 63, the position the slider must end at.
    const std::string volume = "W 22 12 00 40 00 00 3F";
    // `head` is taken by value, so both expectations extend their own copy of the reset sequence.
    const auto then = [](Transcript head, std::initializer_list<std::string> tail) {
        head.insert(head.end(), tail);
        return head;
    };
    struct Case {
        const char* name;
        receiver::StartAnswer (receiver::BandStartup::*start)();
        Transcript first;
        Transcript again;
    };
    for (const Case& c : {
             Case{"FM", &receiver::BandStartup::startFm,
                  then(fmReset, {volume, "W 22 20 00 22 60 00"}),
                  then(fmReset, {"W 22 20 00 22 60 00"})},
             Case{"AM", &receiver::BandStartup::startAm,
                  then(amPowerCycle, {volume, "W 22 40 00 02 25 00"}),
                  then(amPowerCycle, {"W 22 40 00 02 25 00"})},
         }) {
        // Without this the AM case would begin at the 63 the FM case left, and its first
        // transcript would have no volume frame.
        slider.position = 20;
        line.clear();
        (startup.*c.start)();
        EXPECT_EQ(transcript(line.calls), c.first) << c.name;
        EXPECT_EQ(slider.position, 63) << c.name;
        // Only the record is cleared; the slider stays at 63 for the second start.
        line.clear();
        (startup.*c.start)();
        EXPECT_EQ(transcript(line.calls), c.again) << c.name;
    }
}

}  // namespace
