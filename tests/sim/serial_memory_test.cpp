// The simulated board's memory at 0x50, driven through the bus master as any program drives it.
#include "sim/serial_memory.h"

#include <gtest/gtest.h>

#include "line/i2c_transfer.h"
#include "line/port_text.h"
#include "sim/sim_board.h"

namespace {

using line::I2cMessage;
using Kind = line::I2cMessage::Kind;

struct MemoryRig {
    sim::SimBoard board;
    line::I2cBus bus{board};
    explicit MemoryRig(sim::BoardConfig config = {}) : board(std::move(config)) {
        line::openFirstPort(board, {2});
    }

    line::TransferResult run(const std::vector<I2cMessage>& messages) {
        return line::transfer(bus, messages);
    }
    // Waits out the write cycle, then reads `n` bytes from `address`.
    std::vector<int> readAt(int address, int n) {
        board.DELAY(10);
        const auto r = run({{Kind::Write, 0x50, {address}, 0}, {Kind::Read, 0x50, {}, n}});
        EXPECT_TRUE(r.complete);
        return r.reads.empty() ? std::vector<int>{} : r.reads.back();
    }
};

// Bytes past the end of their 8-byte page wrap to its start, as a 24C02's page buffer does.
TEST(SerialMemory, AWriteWrapsInsideItsPage) {
    MemoryRig rig;
    ASSERT_TRUE(rig.run({{Kind::Write, 0x50, {0x0E, 1, 2, 3, 4}, 0}}).complete);
    EXPECT_EQ(rig.readAt(0x08, 8), (std::vector<int>{3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}));
    EXPECT_EQ(rig.readAt(0x10, 1), std::vector<int>{0xFF}) << "the next page untouched";
}

// A board whose lines change at once: no edges to wait for.
sim::BoardConfig sharpEdges() {
    sim::BoardConfig c;
    c.edges = {0, 0};
    return c;
}

// START, the address with the write bit and its acknowledge clock, STOP: the line changes with
// no waits between them (on a board with sharp edges), so that hardly any time passes on its
// clock.
bool acknowledgesAtOnce(sim::SimBoard& b, int address7) {
    b.DTR(1);  // START
    b.RTS(1);
    const int byte = address7 << 1;
    for (int bit = 7; bit >= 0; --bit) {
        b.DTR(((byte >> bit) & 1) != 0 ? 0 : 1);
        b.RTS(0);
        b.RTS(1);
    }
    b.DTR(0);
    b.RTS(0);
    const bool acked = b.CTS() != 0;
    b.RTS(1);
    b.DTR(1);  // STOP
    b.RTS(0);
    b.DTR(0);
    return acked;
}

// During its write cycle the memory acknowledges nothing; once it is over, it does.
TEST(SerialMemory, ItIgnoresItsAddressDuringTheWriteCycle) {
    MemoryRig rig(sharpEdges());
    ASSERT_TRUE(rig.run({{Kind::Write, 0x50, {0x00, 0x5A}, 0}}).complete);
    EXPECT_FALSE(acknowledgesAtOnce(rig.board, 0x50));
    rig.board.DELAY(5);
    EXPECT_TRUE(acknowledgesAtOnce(rig.board, 0x50));
    EXPECT_EQ(rig.readAt(0x00, 1), std::vector<int>{0x5A});
    EXPECT_TRUE(rig.board.memorySlave().faults().empty());
}

// Data ended by a repeated START is dropped (only a STOP starts the write); the pointer stands.
// A read runs on past the end to address 0.
TEST(SerialMemory, OnlyAStopWritesAndAReadWrapsAtTheEnd) {
    sim::SerialMemory memory;
    memory.written({0x20, 0x11}, false, 0);
    EXPECT_EQ(memory.at(0x20), 0xFF);
    EXPECT_EQ(memory.pointer(), 0x20);
    memory.written({0xFF, 0x77}, true, 0);  // the last byte; the pointer wraps inside its page
    EXPECT_EQ(memory.at(0xFF), 0x77);
    EXPECT_EQ(memory.pointer(), 0xF8);
    memory.written({0xFF}, true, 0);
    EXPECT_EQ(memory.readByte(0, 0), 0x77);
    EXPECT_EQ(memory.readByte(1, 0), 0xFF);  // address 0x00
    EXPECT_EQ(memory.pointer(), 0x01);
}

}  // namespace
