// One command frame to the simulated chip and what comes back (virtual clock).
#include <gtest/gtest.h>

#include "os/time_units.h"
#include "modes/command/chip_frame.h"
#include "recording_line.h"
#include "sim/sim_board.h"

namespace {

TEST(ChipFrame, BytesAreHexWithOrWithout0x) {
    EXPECT_EQ(modes::parseChipFrame({"12", "0x00", "40", "0X00", "ff", "3F"}).bytes,
              (std::vector<int>{0x12, 0x00, 0x40, 0x00, 0xFF, 0x3F}));
    for (const char* bad : {"100", "0x", "g1", "-1", "", "0x123"}) {
        EXPECT_NE(modes::parseChipFrame({"12", bad}).error.find("is not a hex byte"),
                  std::string::npos)
            << bad;
    }
    EXPECT_NE(modes::parseChipFrame(std::vector<std::string>(17, "00")).error.find("at most 16"),
              std::string::npos);
    EXPECT_EQ(modes::parseReplyCount("15"), 15);
    EXPECT_EQ(modes::parseReplyCount("0"), 0);
    for (const char* bad : {"16", "-1", "x", "", "1.5"}) {
        EXPECT_FALSE(modes::parseReplyCount(bad)) << bad;
    }
}

// A powered-down chip takes nothing but POWER_UP: the status says ERR by name, status 1.
TEST(ChipFrame, ACommandTheChipRefusesShowsErrAndFails) {
    sim::SimBoard board;
    const modes::FrameOutcome r = modes::runChipFrame(board, {0x14}, 0, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.line, "0xc0  CTS ERR");
    EXPECT_NE(r.message.find("the chip answered ERR"), std::string::npos) << r.message;
    EXPECT_FALSE(board.isOpen());
}

// A command that takes the chip time: the status is polled until CTS, then the reply read.
TEST(ChipFrame, TheReplyIsReadOnceTheChipIsClearToSend) {
    sim::BoardConfig config;
    config.chipLeftIn = sim::ChipModel::State::Am;
    sim::SimBoard board(config);
    // SET_PROPERTY RX_VOLUME 0x20: 10 ms before CTS.
    const modes::FrameOutcome set =
        modes::runChipFrame(board, {0x12, 0x00, 0x40, 0x00, 0x00, 0x20}, 0, {});
    EXPECT_EQ(set.status, 0) << set.message;
    EXPECT_EQ(set.line, "0x80  CTS");
    EXPECT_GE(set.answer.polls, 2) << "a status read takes less than the chip's 10 ms";
    EXPECT_EQ(board.chip().property(0x4000), 0x20);
    // GET_REV with its eight reply bytes: part number 35, firmware "60", component "20", 'D'.
    const modes::FrameOutcome rev = modes::runChipFrame(board, {0x10}, 8, {});
    EXPECT_EQ(rev.line, "0x80 0x23 0x36 0x30 0x00 0x00 0x32 0x30 0x44  CTS");
}

// A chip that takes its address and refuses a byte after it: the byte named, status 1.
TEST(ChipFrame, AByteTheChipDoesNotAcknowledgeIsNamed) {
    testing_support::RecordingLine line;
    line.ackLevel = 1;
    line.nakFromByte = 3;
    line.queueReply({0x80});
    const modes::FrameOutcome r = modes::runChipFrame(line, {0x12, 0x00, 0x40, 0x00}, 0, {});
    EXPECT_EQ(r.status, modes::kFailed);
    EXPECT_EQ(r.answer.notAcknowledged, 3);
    EXPECT_EQ(r.message,
              "the chip did not acknowledge the frame's byte 3 (from 0, the address 0x22): it did "
              "not take the command");
}

// No chip: nothing on standard output, no byte shown as if read.
TEST(ChipFrame, ASilentChipShowsNoBytes) {
    sim::BoardConfig config;
    config.chipFitted = false;
    sim::SimBoard board(config);
    const modes::FrameOutcome r = modes::runChipFrame(board, {0x14}, 0, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.line, "");
    EXPECT_NE(r.message.find("the chip does not answer"), std::string::npos) << r.message;
}

// A chip that acknowledges every byte but never gets clear to send: the status is polled for the
// bound and no longer, the reply is never read, and the run fails saying so.
TEST(ChipFrame, AChipThatNeverGetsClearToSendIsGivenUpAtTheBound) {
    testing_support::RecordingLine line;
    for (int i = 0; i < 500; ++i) line.queueReply({0x00});
    const modes::FrameOutcome r = modes::runChipFrame(line, {0x14}, 3, {});
    EXPECT_EQ(r.status, modes::kFailed);
    EXPECT_FALSE(r.answer.clearToSend);
    EXPECT_GT(r.answer.polls, 2);
    EXPECT_EQ(r.line, "0x00  -") << "the last status polled, and no reply bytes";
    EXPECT_EQ(r.message, "the chip did not get clear to send within 1 s: the reply was not read");
    const double ms = os::msOfNs(line.nowNs());
    EXPECT_GE(ms, 1000);
    EXPECT_LT(ms, 1100) << "one poll past the bound at most";
}

}  // namespace
