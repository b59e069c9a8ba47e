// The transfer: i2ctransfer's message syntax read into messages, and messages sent to the
// simulated board's memory and chip (virtual clock).
#include "modes/transfer/transfer.h"

#include <gtest/gtest.h>

#include "modes/transfer/transfer_messages.h"
#include "sim/sim_board.h"

namespace {

using line::I2cMessage;
using Kind = line::I2cMessage::Kind;

I2cMessage write(int address, std::vector<int> bytes) {
    return {Kind::Write, address, std::move(bytes), 0};
}
I2cMessage read(int address, int length) {
    return {Kind::Read, address, {}, length};
}

modes::MessageList parse(const std::string& text) {
    std::vector<std::string> words;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t to = std::min(text.find(' ', from), text.size());
        words.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return modes::parseMessages(words);
}

TEST(TransferMessages, TextsGiveTheMessagesOrSayWhatIsWrong) {
    struct Good {
        const char* text;
        std::vector<I2cMessage> messages;
    };
    const std::vector<Good> good{
        {"w2@0x50 0x10 0x42 w1@0x50 0x10 r1@0x50",
         {write(0x50, {0x10, 0x42}), write(0x50, {0x10}), read(0x50, 1)}},
        // The address carries over; decimal and hex, either case.
        {"w1@0x11 20 r8", {write(0x11, {20}), read(0x11, 8)}},
        {"w3@80 0XfF 0 255", {write(80, {0xFF, 0, 255})}},
        // A quick write: the address alone.
        {"w0@0x50", {write(0x50, {})}},
        // The fill suffixes, wrapping at 8 bits.
        {"w4@0x50 0x10 0xfe+", {write(0x50, {0x10, 0xFE, 0xFF, 0x00})}},
        {"w4@0x50 1-", {write(0x50, {1, 0, 0xFF, 0xFE})}},
        {"w3@0x50 7=", {write(0x50, {7, 7, 7})}},
        {"r2@0x63 r1@0x11", {read(0x63, 2), read(0x11, 1)}},
    };
    for (const Good& g : good) {
        const modes::MessageList list = parse(g.text);
        EXPECT_EQ(list.error, "") << g.text;
        EXPECT_EQ(list.messages, g.messages) << g.text;
    }
    struct Bad {
        const char* text;
        const char* says;
    };
    const std::vector<Bad> bad{
        {"w1@0x80 1", "the address 0x80 is above 0x7f"},
        {"r1@0xa1", "give the 7-bit address"},
        {"r0@0x50", "a read of zero bytes reads nothing"},
        {"r1", "the first message names its address"},
        {"w2@0x50 0x10", "'w2@0x50' needs 2 bytes, got 1"},
        {"w2@0x50 0x10 r1", "'w2@0x50' needs 2 bytes, got 1"},
        {"w1@0x50 0x10 0x42", "'0x42' is not a message"},
        {"w1@0x50 256", "byte '256' is out of range (0 to 255)"},
        {"w1@0x50 -1", "'-1' is not a byte"},
        {"w1@0x50 0x", "'0x' is not a byte"},
        {"w2@0x50 5p", "the p suffix"},
        {"w1@0xZZ 1", "the address '0xZZ' is not a number"},
        {"wx@0x50", "'wx@0x50' is not a message"},
        {"r70000@0x50", "at most 65535 bytes a message"},
        {"x1@0x50", "is not a message"},
        {"", "no message to send"},
    };
    for (const Bad& b : bad) {
        const modes::MessageList list = parse(b.text);
        EXPECT_NE(list.error.find(b.says), std::string::npos) << b.text << ": " << list.error;
    }
}

// Written, pointed at again and read back, each message a transaction of its own: the memory
// keeps what was written, and the bus saw three START ... STOP frames.
TEST(Transfer, WhatIsWrittenToTheMemoryReadsBack) {
    sim::SimBoard board;
    const modes::TransferOutcome r =
        modes::runTransfer(board, parse("w2@0x50 0x10 0x42 w1@0x50 0x10 r1@0x50").messages, {});
    EXPECT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.reads, std::vector<std::vector<int>>{{0x42}});
    EXPECT_EQ(board.memory().at(0x10), 0x42);
    std::vector<sim::BusEvent::Kind> kinds;
    for (const sim::BusEvent& e : board.memorySlave().log()) kinds.push_back(e.kind);
    using K = sim::BusEvent::Kind;
    const std::vector<K> frames{K::Start, K::Byte, K::Byte, K::Byte, K::Stop,  // w2
                                K::Start, K::Byte, K::Byte, K::Stop,           // w1
                                K::Start, K::Byte, K::Byte, K::Stop};          // r1
    EXPECT_EQ(kinds, frames);
    EXPECT_TRUE(board.memorySlave().faults().empty());
    EXPECT_TRUE(board.slave().faults().empty()) << "the chip beside it saw nothing wrong";
    EXPECT_FALSE(board.isOpen());
}

// A missing acknowledge stops the list there and says which message and which byte; the reads
// before it are kept.
TEST(Transfer, AnAddressNobodyAcknowledgesStopsTheList) {
    sim::SimBoard board;
    const modes::TransferOutcome r =
        modes::runTransfer(board, parse("r2@0x50 w1@0x33 0 r1@0x50").messages, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.reads, (std::vector<std::vector<int>>{{0xFF, 0xFF}}));
    EXPECT_NE(r.message.find("message 2 (w1@0x33): the address 0x33 was not acknowledged"),
              std::string::npos)
        << r.message;
}

// The chip's own command and reply, as two messages: GET_INT_STATUS, then its status byte.
TEST(Transfer, TheChipAnswersACommandInTwoMessages) {
    sim::BoardConfig config;
    config.chipLeftIn = sim::ChipModel::State::Am;
    sim::SimBoard board(config);
    const modes::TransferOutcome r =
        modes::runTransfer(board, parse("w1@0x11 0x14 r1").messages, {});
    EXPECT_EQ(r.status, 0) << r.message;
    ASSERT_EQ(r.reads.size(), 1u);
    EXPECT_EQ(r.reads[0][0] & 0xC0, 0x80) << "CTS, no ERR";
    EXPECT_TRUE(board.slave().faults().empty());
}

}  // namespace
