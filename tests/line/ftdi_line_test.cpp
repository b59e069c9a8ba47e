// The line on an FTDI chip in synchronous bit-bang: a transaction's pin states and where its
// samples are read, and the same transactions through the simulated chip as on the serial path,
// for every chip type; how the port opens and how it lets the chip go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line/ftdi_line.h"
#include "line/i2c_bus.h"
#include "line/transaction.h"
#include "receiver/commands.h"
#include "sim/ftdi_chip.h"
#include "sim/sim_board.h"

namespace {

namespace pin = line::ftdi_pin;
namespace si = receiver::si4735;
using StepKind = line::LineStep::Kind;

constexpr std::uint8_t kIdle = pin::kAllOff;
constexpr std::uint8_t kSdaLow = static_cast<std::uint8_t>(kIdle & ~pin::kDtr);
constexpr std::uint8_t kBothLow = static_cast<std::uint8_t>(kSdaLow & ~pin::kRts);

TEST(FtdiLine, PinStatesGiveEachStepItsTicksAndReadEachSampleAByteLate) {
    const line::LineStep sdaOn{StepKind::Sda, true, 0};
    const line::LineStep sclOn{StepKind::Scl, true, 0};
    const line::LineStep sample{StepKind::Sample, false, 0};
    const line::LineStep breath{StepKind::Breath, false, 0};
    const auto wait = [](double ms) { return line::LineStep{StepKind::Wait, false, ms}; };
    struct Row {
        const char* what;
        std::vector<line::LineStep> steps;
        std::vector<std::uint8_t> bytes;
        std::vector<std::size_t> samples;
    };
    const Row rows[] = {
        // The sample reads the pins before byte 2 goes out: what byte 1 left for a tick.
        {"a step a tick", {sdaOn, wait(0.2), sclOn, wait(0.2), sample},
         {kSdaLow, kBothLow, kBothLow}, {2}},
        {"a longer wait, whole ticks and never fewer", {sdaOn, wait(0.5), sample},
         {kSdaLow, kSdaLow, kSdaLow, kSdaLow}, {3}},
        {"changes without a wait a tick apart", {sdaOn, sclOn}, {kSdaLow, kBothLow}, {}},
        {"a wait at the end on the wire too", {sdaOn, wait(0.4), breath}, {kSdaLow, kSdaLow}, {}},
        {"a sample first reads before the first byte", {sample, sdaOn}, {kIdle, kSdaLow}, {0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const line::FtdiLine::PinStates p = line::FtdiLine::pinStates(r.steps, 0.2, kIdle);
        EXPECT_EQ(p.bytes, r.bytes);
        EXPECT_EQ(p.samples, r.samples);
    }
}

// The transactions of a chip's first minute: POWER_UP, GET_REV and its reply (long enough to
// cross a chunk on the smaller chips), the reply read on and on (longer than any chip holds), a
// write to an address nobody answers.
constexpr int kLongRead = 200;

struct Seen {
    std::vector<line::Transaction::Result> results;
    std::vector<std::string> events;  // the chip's view: START, bytes with their ACK/NAK, STOP
};

Seen runFirstMinute(line::LineInterface& line, sim::SimBoard& board, line::BusPace pace) {
    Seen s;
    EXPECT_NE(line.OPENCOM("COM2"), 0) << line.openFailure();
    line.RTS(0);  // the port opens with both lines pulled low: released, SCL first
    line.DTR(0);
    line.DELAY(1);
    line::I2cBus bus(line, pace);
    const auto run = [&](const line::Transaction& t) { s.results.push_back(bus.run(t)); };
    run(line::Transaction::write(pace, si::kWriteAddress,
                                 {si::POWER_UP, si::kPowerUpFm, si::kAnalogAudioOut}));
    line.DELAY(si::kPowerUpMs);
    run(line::Transaction::write(pace, si::kWriteAddress, {si::GET_REV}));
    line.DELAY(1);
    run(line::Transaction::read(pace, si::kReadAddress, 9));
    run(line::Transaction::read(pace, si::kReadAddress, kLongRead));
    run(line::Transaction::write(pace, 0x40, {0x00}));
    line.CLOSECOM();
    for (const sim::BusEvent& e : board.slave().log()) {
        if (e.kind == sim::BusEvent::Byte) {
            s.events.push_back(line::byteText(e.value, e.acked) + (e.read ? "r" : ""));
        } else {
            s.events.push_back(e.kind == sim::BusEvent::Start ? "S" : e.kind == sim::BusEvent::Stop ? "P" : e.text);
        }
    }
    return s;
}

TEST(FtdiLine, RunsEveryTransactionAsTheSerialPathDoesOnEveryChipType) {
    for (const double stepMs : {line::kStandardStepMs, 0.01}) {
        const line::BusPace pace = *line::BusPace::ofStep(stepMs);
        sim::SimBoard serialBoard;
        const Seen serial = runFirstMinute(serialBoard, serialBoard, pace);
        ASSERT_EQ(serial.results.size(), 5u);
        ASSERT_EQ(serial.results[2].bytes.size(), 9u);
        EXPECT_EQ(serial.results[2].bytes[0] & 0x80, 0x80) << "CTS in the status";
        EXPECT_EQ(serial.results[2].bytes[1], 35) << "an Si4735";
        EXPECT_EQ(serial.results[4].acks, (std::vector<int>{0, 0})) << "nobody at 0x40";
        // The reply's read crosses the smallest chunk inside a byte, the long one is more than
        // any chip holds at the standard pace.
        const auto bytesOf = [&](int count) {
            return line::FtdiLine::pinStates(
                       line::Transaction::read(pace, si::kReadAddress, count).steps(), stepMs,
                       kIdle)
                .bytes.size();
        };
        if (stepMs == line::kStandardStepMs) {
            EXPECT_GT(bytesOf(9), 256u);
            EXPECT_GT(bytesOf(kLongRead), 4096u);
        }
        for (const line::FtdiChipType& type : line::kFtdiChips) {
            SCOPED_TRACE(std::string(type.name) + " at " + std::to_string(stepMs) + " ms");
            sim::SimBoard board;
            sim::BitBangBoard ftdi(board, type, 2);
            const Seen bitBang = runFirstMinute(ftdi.line, board, pace);
            ASSERT_EQ(bitBang.results.size(), serial.results.size());
            for (std::size_t i = 0; i < serial.results.size(); ++i) {
                EXPECT_EQ(bitBang.results[i].acks, serial.results[i].acks) << i;
                EXPECT_EQ(bitBang.results[i].bytes, serial.results[i].bytes) << i;
            }
            EXPECT_EQ(bitBang.events, serial.events);
            EXPECT_TRUE(board.slave().faults().empty());
        }
    }
}

// Samples right after the line changes, no wait between (SCL held low, so the chip sees
// nothing): each reads what the change before it did, neither the pins before it nor after the
// next one.
TEST(FtdiLine, ASampleReadsWhatTheChangeJustBeforeItDid) {
    const std::vector<line::LineStep> steps{
        {StepKind::Scl, true, 0},  {StepKind::Sda, true, 0},  {StepKind::Sample, false, 0},
        {StepKind::Sda, false, 0}, {StepKind::Sample, false, 0}, {StepKind::Sda, true, 0},
        {StepKind::Sample, false, 0}, {StepKind::Sda, false, 0}, {StepKind::Scl, false, 0}};
    for (const line::FtdiChipType& type : line::kFtdiChips) {
        SCOPED_TRACE(type.name);
        sim::SimBoard board;
        sim::BitBangBoard ftdi(board, type, 2);
        ASSERT_NE(ftdi.line.OPENCOM("COM2"), 0);
        ftdi.line.RTS(0);
        ftdi.line.DTR(0);
        std::int64_t moved = 0;
        EXPECT_EQ(ftdi.line.runSteps(steps, moved), (std::vector<bool>{true, false, true}));
        EXPECT_TRUE(board.slave().log().empty());
    }
}

TEST(FtdiLine, OpensInTheOrderTheLibraryAsksAndGivesTheSerialDriverBackOnEveryWayOut) {
    sim::SimBoard board;
    sim::BitBangBoard ftdi(board, *line::ftdiChipNamed("FT232R"), 2);
    EXPECT_EQ(ftdi.line.OPENCOM("COM3"), 0) << "only COM2 is this chip";
    EXPECT_TRUE(ftdi.chip.calls().empty());
    ASSERT_NE(ftdi.line.OPENCOM("COM2:9600,N,8,1"), 0);
    EXPECT_FALSE(ftdi.chip.kernelDriverAttached());
    // The bit mode before the clock, so that the clock is the bit-bang one; CTS an input.
    EXPECT_EQ(ftdi.chip.calls(), (std::vector<std::string>{"open", "bitbang", "latency 1",
                                                           "purge", "baud 1250"}));
    EXPECT_EQ(ftdi.chip.clockHz(), 5000);  // a tick a 0.2 ms step

    // Closed: the UART again, then the chip let go.
    ftdi.line.CLOSECOM();
    EXPECT_EQ(ftdi.chip.calls().back(), "close");
    EXPECT_EQ(ftdi.chip.calls().end()[-2], "uart");
    EXPECT_TRUE(ftdi.chip.kernelDriverAttached());
    EXPECT_FALSE(ftdi.chip.inBitBang());

    // Opened again, then gone from the USB bus in a transaction: the port closes, says why,
    // and the library lets go of the chip.
    ASSERT_NE(ftdi.line.OPENCOM("COM2"), 0);
    board.unplug();
    line::I2cBus bus(ftdi.line, {});
    bus.run(line::Transaction::write({}, si::kWriteAddress, {si::GET_REV}));
    EXPECT_FALSE(ftdi.line.isOpen());
    EXPECT_NE(ftdi.line.openFailure().find("went away"), std::string::npos);
    EXPECT_EQ(ftdi.chip.calls().back(), "close");
    EXPECT_TRUE(ftdi.chip.kernelDriverAttached());

    // And when the line goes (the program ends), it lets go too.
    sim::SimBoard other;
    sim::FtdiChipModel chip(other, *line::ftdiChipNamed("FT232H"));
    {
        line::FtdiLine held(chip, 2);
        ASSERT_NE(held.OPENCOM("COM2"), 0);
    }
    EXPECT_TRUE(chip.kernelDriverAttached());
    EXPECT_FALSE(chip.inBitBang());
}

}  // namespace
