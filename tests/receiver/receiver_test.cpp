/*
 * Checks the receiver's command layer at three depths. Most tests send commands through a Receiver
 * over a recording line, then compare the decoded bus frames, or queue a reply and read back the
 * values parsed from it. Others call the status bit names, the property table and the poll bound
 * directly. The last one runs on the simulated board, because knowing whether the chip is clear to
 * send depends on what earlier commands, even another Receiver's, left on the bus.
 */
#include "receiver/receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "receiver/chip_command.h"
#include "receiver/commands.h"
#include "receiver/properties.h"
#include "recording_line.h"
#include "sim/sim_board.h"

namespace {

using receiver::Receiver;
using testing_support::decodeTransactions;
using testing_support::RecordingLine;
using Transactions = std::vector<std::string>;

// The Receiver works on the line by reference, so the line has to be declared first: members are
// built in order and destroyed in reverse. GoogleTest builds a new fixture for each test, so
// readings start at zero every time.
struct ReceiverTest : ::testing::Test {
    RecordingLine line;
    Receiver rx{line};
};

TEST_F(ReceiverTest, EveryCommandPutsItsFrameOnTheBus) {
    // A frame is written as its direction, the address byte in hex and then the data. In a read, A
    // or N stands for the master's answer to each byte: seven A and a closing N make an eight-byte
    // reply.
    const std::string tuneStatusRead = "R 23 AAAAAAAN";
    struct Case {
        const char* name;
        std::function<void(Receiver&)> op;
        Transactions bus;
    };
    // Frequencies go out high byte first: 8800 is 0x2260, hence 22 60. Halves round to even, so
    // 549.5 becomes 550 (02 26) and 548.5 becomes 548 (02 24). For -4 the high byte is the
    // quotient by 256 truncated to 0, and the low byte is -4 AND 255, FC.
    const std::vector<Case> cases{
        {"PowerDown", [](Receiver& r) { r.PowerDown(); }, {"W 22 11"}},
        {"Get_Int_Status", [](Receiver& r) { r.Get_Int_Status(); }, {"W 22 14", "R 23 N"}},
        {"FM_Tune_Freq 8800", [](Receiver& r) { r.FM_Tune_Freq(8800); }, {"W 22 20 00 22 60 00"}},
        {"FM_Seek_Freq", [](Receiver& r) { r.FM_Seek_Freq(); }, {"W 22 21 08"}},
        {"FM_Tune_Status", [](Receiver& r) { r.FM_Tune_Status(); }, {"W 22 22 03", tuneStatusRead}},
        {"AM_Tune_Freq 549", [](Receiver& r) { r.AM_Tune_Freq(549); }, {"W 22 40 00 02 25 00"}},
        {"AM_Tune_Freq 549.5", [](Receiver& r) { r.AM_Tune_Freq(549.5); }, {"W 22 40 00 02 26 00"}},
        {"AM_Tune_Freq 548.5", [](Receiver& r) { r.AM_Tune_Freq(548.5); }, {"W 22 40 00 02 24 00"}},
        {"AM_Tune_Freq -4", [](Receiver& r) { r.AM_Tune_Freq(-4); }, {"W 22 40 00 00 FC 00"}},
        {"AM_Tune_Freq 65536", [](Receiver& r) { r.AM_Tune_Freq(65536); }, {"W 22 40 00 00 00 00"}},
        {"AM_Tune_Freq NaN",
         [](Receiver& r) { r.AM_Tune_Freq(std::nan("")); },
         {"W 22 40 00 00 00 00"}},
        {"AM_Tune_Freq 1e19",
         [](Receiver& r) { r.AM_Tune_Freq(1e19); },
         {"W 22 40 00 00 00 00"}},  // 10^19 is a multiple of 2^16
        {"AM_Seek_Freq", [](Receiver& r) { r.AM_Seek_Freq(); }, {"W 22 41 08"}},
        {"AM_Tune_Status", [](Receiver& r) { r.AM_Tune_Status(); }, {"W 22 42 03", tuneStatusRead}},
        {"AM_RSQ_Status", [](Receiver& r) { r.AM_RSQ_Status(); }, {"W 22 43 00", "R 23 AAAAAN"}},
        {"Set_Property 0x3402 9",
         [](Receiver& r) { r.Set_Property(0x3402, 9); },
         {"W 22 12 00 34 02 00 09"}},
        {"Set_Property volume 0",
         [](Receiver& r) { r.Set_Property(0x4000, 0); },
         {"W 22 12 00 40 00 00 00"}},
        {"GPIO_CTL 2", [](Receiver& r) { r.GPIO_CTL(2); }, {"W 22 80 02"}},
        {"GPIO_SET 0", [](Receiver& r) { r.GPIO_SET(0); }, {"W 22 81 00"}},
        {"PowerUp FM", [](Receiver& r) { r.PowerUp(0x10); }, {"W 22 01 10 05"}},
        {"Get_Rev", [](Receiver& r) { r.Get_Rev(); }, {"W 22 10", "R 23 AAAAAAAAN"}},
    };
    for (const Case& c : cases) {
        // All rows share one receiver and one line, so without this a row would also see the
        // frames of the rows before it.
        line.clear();
        c.op(rx);
        EXPECT_EQ(decodeTransactions(line.calls), c.bus) << c.name;
    }
}

TEST_F(ReceiverTest, InitAmRaisesPriorityAroundExactlyThePowerUpFrame) {
    // Init_AM only returns steps; runThrough carries them out and gives their pauses to the line,
    // which is why the final wait shows up among the recorded calls.
    receiver::runThrough(rx.Init_AM(), line);
    using testing_support::LineCall;
    const auto& calls = line.calls;
    // Stops the test here when calls are lacking: the index size() - 2 below is unsigned and would
    // wrap round on a shorter list.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().kind, LineCall::RealTime);
    // Priority is back to normal before the 250 ms wait, so the long pause is not spent at raised
    // priority.
    EXPECT_EQ(calls[calls.size() - 2].kind, LineCall::NormalTime);
    EXPECT_EQ(calls.back(), (LineCall{LineCall::Delay, 0, 250}));
    EXPECT_EQ(decodeTransactions(calls), Transactions{"W 22 01 11 05"});
}

TEST_F(ReceiverTest, TuneStatusRepliesFillTheReadings) {
    // byte: 0 status, 1 ignored, 2-3 frequency, 4 RSSI, 5 SNR, 6-7 antenna capacitor
    line.queueReply({0x80, 0x01, 0x02, 0x25, 0x2C, 0x14, 0x00, 0x64});
    rx.AM_Tune_Status();
    // The reply decodes as 0x80 = 128, 0x0225 = 549, 0x2C = 44, 0x14 = 20 and 0x0064 = 100.
    EXPECT_EQ(rx.readings().Status, 128);
    EXPECT_EQ(rx.readings().Freq, 549);
    EXPECT_EQ(rx.readings().RSSI, 44);
    EXPECT_EQ(rx.readings().SNR, 20);
    EXPECT_EQ(rx.readings().AntCap, 100);

    line.queueReply({0x80, 0x01, 0x02, 0x25, 0x2C, 0x14, 0x00, 0x64});
    rx.FM_Tune_Status();
    // With byte 6 at zero AM and FM agree on 100; only the replies below, where it is 1, tell the
    // two rules apart.
    EXPECT_EQ(rx.readings().AntCap, 100);

    // Byte 6 counts for AM only: on FM it is not part of the capacitor value.
    line.queueReply({0x80, 0x01, 0x02, 0x25, 0x2C, 0x14, 0x01, 0x64});
    rx.AM_Tune_Status();
    // Both bytes count on AM: 0x0164 is 256 + 100 = 356.
    EXPECT_EQ(rx.readings().AntCap, 356);
    line.queueReply({0x80, 0x01, 0x22, 0x60, 0x2C, 0x14, 0x01, 0x64});
    rx.FM_Tune_Status();
    // The same two bytes on FM give byte 7 alone, 0x64 = 100.
    EXPECT_EQ(rx.readings().AntCap, 100);
    EXPECT_EQ(rx.readings().Freq, 8800);
}

TEST_F(ReceiverTest, RsqStatusUpdatesSignalOnlyAndIntStatusOnlyTheStatus) {
    // Sets a frequency (0x03E8 = 1000) and a capacitor value (0x0164 = 356) that the shorter
    // replies below must leave standing.
    line.queueReply({0x80, 0x00, 0x03, 0xE8, 0x2C, 0x14, 0x01, 0x64});
    rx.AM_Tune_Status();
    // Bytes 2 and 3 are zero here, so taking them for a frequency would turn the 1000 into 0 and
    // fail the check.
    line.queueReply({0x81, 0x00, 0x00, 0x00, 0x11, 0x07});
    rx.AM_RSQ_Status();
    EXPECT_EQ(rx.readings().Status, 0x81);
    EXPECT_EQ(rx.readings().RSSI, 0x11);
    EXPECT_EQ(rx.readings().SNR, 7);
    EXPECT_EQ(rx.readings().Freq, 1000);
    EXPECT_EQ(rx.readings().AntCap, 356);

    line.queueReply({0xC0});
    rx.Get_Int_Status();
    EXPECT_EQ(rx.readings().Status, 0xC0);
    EXPECT_EQ(rx.readings().RSSI, 0x11);
}

TEST_F(ReceiverTest, RevisionReplyNamesPartFirmwareComponentAndChipAndLeavesTheReadings) {
    // status, part 35, firmware '6' '0', patch 0x1234, component '2' '0', revision 'D'
    line.queueReply({0x80, 35, 0x36, 0x30, 0x12, 0x34, 0x32, 0x30, 0x44});
    const receiver::ChipRevision rev = rx.Get_Rev();
    EXPECT_EQ(rev.status, 0x80);
    EXPECT_EQ(rev.partNumber, 35);
    EXPECT_EQ(std::string({rev.firmwareMajor, rev.firmwareMinor}), "60");
    EXPECT_EQ(rev.patchId, 0x1234);
    EXPECT_EQ(std::string({rev.componentMajor, rev.componentMinor}), "20");
    EXPECT_EQ(rev.chipRevision, 'D');
    // The reply's status 0x80 is returned in the ChipRevision only; the shared readings keep their
    // initial 0.
    EXPECT_EQ(rx.readings().Status, 0);
}

TEST_F(ReceiverTest, ABusWithNothingOnItReadsAllOnes) {
    line.ctsIdle = 0;
    EXPECT_EQ(rx.readings().Freq, 0);  // nothing read yet
    // No reply is queued, so every byte reads as 0xFF: one-byte values become 255 and two-byte
    // values 65535.
    rx.AM_Tune_Status();
    EXPECT_EQ(rx.readings().Status, 255);
    EXPECT_EQ(rx.readings().Freq, 65535);
    EXPECT_EQ(rx.readings().RSSI, 255);
    EXPECT_EQ(rx.readings().SNR, 255);
    EXPECT_EQ(rx.readings().AntCap, 65535);
    rx.FM_Tune_Status();
    // FM takes the capacitor from one byte, so it tops out at 255 where AM gave 65535.
    EXPECT_EQ(rx.readings().AntCap, 255);
}

}  // namespace

namespace {

TEST(ChipCommand, StatusBitsAreNamedStrongestFirst) {
    struct Case {
        int status;
        const char* names;
    };
    // Names run from the highest bit down: 0x8F is 0x80 CTS, 0x08 RSQINT, 0x04 RDSINT, 0x02 ASQINT
    // and 0x01 STCINT.
    const std::vector<Case> cases{
        {0x80, "CTS"},        {0xC0, "CTS ERR"},
        {0x81, "CTS STCINT"}, {0x8F, "CTS RSQINT RDSINT ASQINT STCINT"},
        {0x00, ""},           {0x30, ""},  // reserved bits have no name
    };
    for (const Case& c : cases) EXPECT_EQ(receiver::statusBitNames(c.status), c.names) << c.status;
}

// The properties the bench's controls write are in the one table, under their guide names.
TEST(Properties, TheBenchsOwnPropertiesAreInTheTable) {
    namespace si = receiver::si4735;
    const std::vector<std::pair<int, std::string>> own{
        {si::PROP_AM_CHANNEL_FILTER, "AM_CHANNEL_FILTER"},
        {si::PROP_AM_SOFT_MUTE_SNR_THRESHOLD, "AM_SOFT_MUTE_SNR_THRESHOLD"},
        {si::PROP_AM_SEEK_FREQ_SPACING, "AM_SEEK_FREQ_SPACING"},
        {si::PROP_AM_SEEK_SNR_THRESHOLD, "AM_SEEK_SNR_THRESHOLD"},
        {si::PROP_AM_SEEK_RSSI_THRESHOLD, "AM_SEEK_RSSI_THRESHOLD"},
        {si::PROP_RX_VOLUME, "RX_VOLUME"},
    };
    for (const auto& [number, name] : own) {
        const auto info = receiver::propertyInfo(number);
        // An assertion rather than an expectation, because the next line dereferences the result.
        ASSERT_TRUE(info) << number;
        EXPECT_EQ(info->name, name);
    }
    EXPECT_EQ(receiver::propertyLabel(0x4000), "0x4000 RX_VOLUME");
    // A number the table does not hold is labelled with the number alone.
    EXPECT_EQ(receiver::propertyLabel(0x7777), "0x7777");
    // In number order, each number once: the lookups and the listing rely on it.
    const auto& table = receiver::knownProperties();
    for (std::size_t i = 1; i < table.size(); ++i) {
        // The strict comparison of neighbours catches a repeated number as well as a wrong order.
        EXPECT_LT(table[i - 1].number, table[i].number) << table[i].name;
    }
}

// A wait for the chip gives up only once its time has passed and three polls began after the chip
// could have finished: polls before that say nothing of it.
TEST(PollBound, OnlyPollsAfterTheChipCouldHaveFinishedCount) {
    testing_support::RecordingLine line;
    // The time limit is 10 ms from now and the earliest finish 5 ms from now; the 20 ms delay
    // below passes both.
    receiver::PollBound bound(line, line.nowNs() + 10'000'000, line.nowNs() + 5'000'000);
    for (int i = 0; i < 5; ++i) bound.pollBegins();  // at 0 ms: before the chip could finish
    line.DELAY(20);
    EXPECT_FALSE(bound.passed()) << "time up, but no poll since the chip could have finished";
    bound.pollBegins();
    bound.pollBegins();
    EXPECT_FALSE(bound.passed());
    // The third poll since the possible finish; the five early ones add nothing, or the bound
    // would have passed sooner.
    bound.pollBegins();
    EXPECT_TRUE(bound.passed());
}

// At a step faster than the standard one the status is polled before a frame only where CTS is
// not known: after a reply that had it, with nothing sent since by anybody, the next command goes
// straight out. A status asked for is always read.
TEST(ClearToSend, IsPolledForOnlyWhereNotKnownSinceTheLastReply) {
    sim::SimBoard board;
    ASSERT_NE(board.OPENCOM("COM2"), 0);
    board.RTS(0);  // released, SCL first: the bus idle
    board.DTR(0);
    const line::BusPace fast = *line::BusPace::ofStep(0.01);
    Receiver rx(board, fast);
    rx.PowerUp(receiver::si4735::kPowerUpFm);
    rx.wait(receiver::si4735::kPowerUpMs);
    // Each frame as W or R and its bytes, the address byte among them.
    const auto framesOf = [&board](const std::function<void()>& op) {
        // The log keeps growing over the whole test, so only events from this position on belong
        // to the operation.
        const std::size_t from = board.slave().log().size();
        op();
        std::vector<std::string> frames;
        const auto& log = board.slave().log();
        for (std::size_t i = from; i < log.size(); ++i) {
            if (log[i].kind == sim::BusEvent::Start) frames.emplace_back();
            if (log[i].kind == sim::BusEvent::Byte && !frames.empty()) {
                std::string& f = frames.back();
                if (f.empty()) f = (log[i].value & 1) ? "R" : "W";
                // Keeps the direction letter and counts up the bytes: the address makes R into R1,
                // a status byte then R2. The size check covers a bare letter, where stoi would
                // throw on having no digits.
                f = f.substr(0, 1) + std::to_string(f.size() == 1 ? 1 : std::stoi(f.substr(1)) + 1);
            }
        }
        return frames;
    };
    // What went out before the command's frame: a poll, or nothing.
    const auto beforeCommand = [&](const std::function<void()>& op) {
        // The operation must put at least one frame on the bus, as back() needs one. W3 is the
        // address, the command and one argument; R7 is the address and six reply bytes.
        const Transactions frames = framesOf(op);
        EXPECT_EQ(frames.back(), "R7") << "the reply";
        return Transactions(frames.begin(), std::find(frames.begin(), frames.end(), "W3"));
    };
    // PowerUp read no reply, so CTS is not yet known and a poll comes first. That command's own
    // reply then spares the next one its poll.
    EXPECT_EQ(beforeCommand([&] { rx.FM_RSQ_Status(); }), Transactions{"R2"});
    EXPECT_EQ(beforeCommand([&] { rx.FM_RSQ_Status(); }), Transactions{});
    // A second Receiver on the same board: its traffic makes what rx knew of CTS out of date,
    // though rx itself sent nothing.
    Receiver other(board, fast);
    other.Get_Int_Status();
    EXPECT_EQ(beforeCommand([&] { rx.FM_RSQ_Status(); }), Transactions{"R2"})
        << "another master spoke since";
    EXPECT_EQ(framesOf([&] { rx.Read_Status(); }), (Transactions{"R2"}));
    EXPECT_EQ(framesOf([&] { rx.Read_Status(); }), (Transactions{"R2"}));
    EXPECT_TRUE(board.slave().faults().empty());
}

}  // namespace
