// A transaction as a value: each kind run on the modem lines makes the same line calls, waits
// and CTS reads the bus master made a routine at a time before (the fixtures), and its samples
// give the acknowledges and bytes the chip sent.
#include "line/transaction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "line/i2c_bus.h"
#include "recording_line.h"
#include "transaction_fixtures.h"

namespace {

using testing_support::LineCall;
using testing_support::RecordingLine;

// Writes recorded calls in the fixtures' notation, with one space between tokens and none at
// either end, since the strings are compared whole.
std::string tokens(const std::vector<LineCall>& calls) {
    std::string out;
    char t[32];
    for (const LineCall& c : calls) {
        switch (c.kind) {
            case LineCall::Dtr:
                std::snprintf(t, sizeof t, "D%d", c.value);
                break;
            case LineCall::Rts:
                std::snprintf(t, sizeof t, "R%d", c.value);
                break;
            case LineCall::Cts:
                std::snprintf(t, sizeof t, "C%d", c.value);
                break;
            case LineCall::Delay:
                // %g keeps six significant digits, so a wait worked out as a remainder, such as
                // 1.5 - 0.4, prints as w1.1 whatever its last binary digits.
                std::snprintf(t, sizeof t, "w%g", c.ms);
                break;
            default:
                // No fixture contains a question mark, so any other kind of call fails the
                // comparison.
                std::snprintf(t, sizeof t, "?");
                break;
        }
        if (!out.empty()) out += ' ';
        out += t;
    }
    return out;
}

TEST(Transaction, EachKindMakesTheLineCallsOfTheBusMasterAndReadsItsResults) {
    using line::Transaction;
    const line::BusPace pace;
    // acks has one entry for each byte sent, the address included, with 1 for taken; bytes has
    // only what was read.
    struct Case {
        const char* name;
        std::function<void(RecordingLine&)> setUp;
        Transaction transaction;
        std::vector<int> acks;
        std::vector<int> bytes;
    };
    line::ReadBack late;
    late.measured = true;
    late.delayNs = 1'500'000;
    const Case cases[] = {
        {"write", [](RecordingLine& l) { l.ackLevel = 1; },
         Transaction::write(pace, 0x22, {0x12, 0x00, 0x40}), {1, 1, 1, 1}, {}},
        {"read", [](RecordingLine& l) { l.queueReply({0x80, 0x01, 0xFE}); },
         Transaction::read(pace, 0x23, 3), {1}, {0x80, 0x01, 0xFE}},
        {"nak-address", [](RecordingLine&) {}, Transaction::write(pace, 0x22, {0x14}), {0, 0}, {}},
        {"nak-mid-write",
         [](RecordingLine& l) {
             l.ackLevel = 1;
             // Bytes count from the address as 0: 0x22 and 0x12 are taken, 0x00 and 0x40 are not.
             // 0x40 is still sent after the refusal, so four acknowledges come back.
             l.nakFromByte = 2;
         },
         Transaction::write(pace, 0x22, {0x12, 0x00, 0x40}), {1, 1, 0, 0}, {}},
        {"read-one", [](RecordingLine& l) { l.queueReply({0x80}); }, Transaction::read(pace, 0x23, 1),
         {1}, {0x80}},
        {"read-late-cts",
         [&late](RecordingLine& l) {
             l.queueReply({0x80, 0x5A});
             l.setReadBack(late);
         },
         Transaction::read(pace, 0x23, 2), {1}, {0x80, 0x5A}},
    };
    for (const Case& c : cases) {
        RecordingLine l;
        l.OPENCOM("COM2:9600,N,8,1");
        c.setUp(l);
        line::I2cBus bus(l);
        bus.i2cStop();  // the bus idle, as a program leaves it after opening
        // Drops the opening and this STOP from the record, so that the trace begins at the
        // transaction's START.
        l.clear();
        const Transaction::Result r = bus.run(c.transaction);
        EXPECT_EQ(tokens(l.calls), testing_support::transactionFixtures().at(c.name)) << c.name;
        EXPECT_EQ(r.acks, c.acks) << c.name;
        EXPECT_EQ(r.bytes, c.bytes) << c.name;
        // One CTS sample for each byte sent and eight for each byte read: the three-byte read
        // gives 1 + 24 = 25. The acknowledges the master gives are not sampled.
        EXPECT_EQ(c.transaction.samples(), c.acks.size() + 8 * c.bytes.size()) << c.name;
    }
}

TEST(Transaction, FramesAreWrittenAsTheFrameLogWritesThem) {
    // The direction comes from the address byte, whose low bit is 0 for W and 1 for R; the byte is
    // still shown whole.
    EXPECT_EQ(line::frameText({0x22, 0x12, 0x00, 0x40}, {1, 1, 1, 0}), "W 22A 12A 00A 40N");
    EXPECT_EQ(line::frameText({0x23}, {0}), "R 23N");
    // Only the low eight bits are shown, so 0x1FF gives FF.
    EXPECT_EQ(line::byteText(0x1FF, true), " FFA");
}

}  // namespace
