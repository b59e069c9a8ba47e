// Transfers on their own: each message a transaction from the idle bus back to it, and what a
// missing acknowledge or a stop request does to the list.
#include "line/i2c_transfer.h"

#include <gtest/gtest.h>

#include "recording_line.h"

namespace {

using line::I2cMessage;
using Kind = line::I2cMessage::Kind;
using testing_support::decodeTransactions;
using testing_support::LineCall;
using testing_support::RecordingLine;

// The level each line was left at: a STOP leaves both released (DTR and RTS off).
int lastLevel(const RecordingLine& line, LineCall::Kind kind) {
    for (auto c = line.calls.rbegin(); c != line.calls.rend(); ++c) {
        if (c->kind == kind) return c->value;
    }
    return -1;
}

struct TransferTest : ::testing::Test {
    RecordingLine line;
    line::I2cBus bus{line};
    const std::vector<I2cMessage> messages{{Kind::Write, 0x11, {0x12, 0x34, 0x56}, 0},
                                           {Kind::Read, 0x11, {}, 2}};

    void expectIdle() {
        EXPECT_EQ(lastLevel(line, LineCall::Dtr), 0) << "SDA released";
        EXPECT_EQ(lastLevel(line, LineCall::Rts), 0) << "SCL released";
    }
};

TEST_F(TransferTest, EachMessageIsATransactionAndAReadNaksItsLastByte) {
    line.queueReply({0x80, 0x01});
    const line::TransferResult r = line::transfer(bus, messages);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.reads, (std::vector<std::vector<int>>{{0x80, 0x01}}));
    EXPECT_EQ(decodeTransactions(line.calls),
              (std::vector<std::string>{"W 22 12 34 56", "R 23 AN"}));
    expectIdle();
}

// A data byte the device refuses ends its message with a STOP there; the list stops.
TEST_F(TransferTest, ADataByteNotAcknowledgedEndsTheListAfterItsStop) {
    line.ackLevel = 1;
    line.nakFromByte = 2;  // the address and the first data byte are taken, the second is not
    const line::TransferResult r = line::transfer(bus, messages);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.failedMessage, 0);
    EXPECT_EQ(r.failedByte, 1);
    EXPECT_TRUE(r.reads.empty()) << "the read after it never ran";
    EXPECT_EQ(decodeTransactions(line.calls), (std::vector<std::string>{"W 22 12 34"}));
    expectIdle();
}

TEST_F(TransferTest, AnAddressNobodyAcknowledgesEndsTheListAfterItsStop) {
    const line::TransferResult r = line::transfer(bus, messages);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.failedMessage, 0);
    EXPECT_EQ(r.failedByte, -1);
    EXPECT_EQ(decodeTransactions(line.calls), (std::vector<std::string>{"W 22"}));
    expectIdle();
}

// A stop request between bytes: a read NAKs the byte in hand, then its STOP; nothing after.
TEST_F(TransferTest, AStopRequestEndsTheMessageInHandWithItsStop) {
    line.queueReply({0x80, 0x01, 0x02});
    int asked = 0;
    const line::TransferResult r = line::transfer(
        bus, {{Kind::Read, 0x11, {}, 3}, {Kind::Write, 0x11, {0x14}, 0}},
        [&asked] { return ++asked > 2; });  // before the message, after byte 1, after byte 2
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.reads, (std::vector<std::vector<int>>{{0x80, 0x01}}));
    EXPECT_EQ(decodeTransactions(line.calls), (std::vector<std::string>{"R 23 AN"}));
    expectIdle();
}

}  // namespace
