#include "line/i2c_bus.h"

#include <gtest/gtest.h>

#include <cmath>

#include "recording_line.h"

namespace {

using testing_support::decodeTransactions;
using testing_support::LineCall;
using testing_support::RecordingLine;

constexpr double T = 0.2;

LineCall dtr(int v) {
    return {LineCall::Dtr, v};
}
LineCall rts(int v) {
    return {LineCall::Rts, v};
}
LineCall wait(double ms) {
    return {LineCall::Delay, 0, ms};
}

struct BusFixture : ::testing::Test {
    RecordingLine line;
    line::I2cBus bus{line};
};

using I2cBusTest = BusFixture;

TEST_F(I2cBusTest, OutSendsEachBitThenClocksTheAcknowledge) {
    bus.i2cOut(0x22);  // 0010 0010: a 0 bit pulls SDA low (DTR 1)
    std::vector<LineCall> expected;
    for (int d : {1, 1, 0, 1, 1, 1, 0, 1}) {
        for (const LineCall& c : {dtr(d), wait(T), rts(0), wait(T), rts(1), wait(T)}) {
            expected.push_back(c);
        }
    }
    for (const LineCall& c : {dtr(0), wait(T), rts(0), wait(T), LineCall{LineCall::Cts, 0}, wait(T),
                              rts(1), wait(2.2)}) {
        expected.push_back(c);
    }
    EXPECT_EQ(line.calls, expected);
}

// A faster pace shortens every wait by the same factor, the acknowledge pause included (2.2 ms
// at the standard 0.2 ms step: eleven steps); a pace set is taken up at the next byte.
TEST_F(I2cBusTest, EveryWaitFollowsThePacesStepTheAcknowledgePauseInProportion) {
    struct Case {
        double stepMs;
        double ackPauseMs;
    };
    for (const Case& c : {Case{0.2, 2.2}, Case{0.05, 0.55}, Case{0.01, 0.11}, Case{0.005, 0.055}}) {
        line.clear();
        bus.setPace(*line::BusPace::ofStep(c.stepMs));
        bus.i2cOut(0xA5);
        std::vector<double> waits;
        for (const LineCall& call : line.calls) {
            if (call.kind == LineCall::Delay) waits.push_back(call.ms);
        }
        ASSERT_EQ(waits.size(), 8u * 3 + 4) << c.stepMs;
        EXPECT_DOUBLE_EQ(waits.back(), c.ackPauseMs) << c.stepMs;
        waits.pop_back();
        for (const double w : waits) EXPECT_DOUBLE_EQ(w, c.stepMs);
    }
    EXPECT_EQ(line::BusPace{}.ackPauseMs(), 2.2) << "exactly, at the standard step";
}

// A pace is made only from a step the bus can take: one range, whatever the step came from.
TEST(BusPace, OnlyAStepTheBusCanTakeMakesAPace) {
    for (const double ms : {0.001, 0.005, 0.01, 0.2}) {
        ASSERT_TRUE(line::BusPace::ofStep(ms)) << ms;
        EXPECT_EQ(line::BusPace::ofStep(ms)->stepMs(), ms);
        EXPECT_EQ(line::BusPace::ofStep(ms)->fasterThanStandard(), ms < 0.2) << ms;
    }
    for (const double ms : {0.0, -0.01, 0.0009, 0.2000001, 2.2, std::nan(""), 1.0 / 0.0}) {
        EXPECT_FALSE(line::BusPace::ofStep(ms)) << ms;
    }
    EXPECT_EQ(line::BusPace{}.stepMs(), 0.2) << "the standard pace";
    EXPECT_FALSE(line::BusPace{}.fasterThanStandard());
}

TEST_F(I2cBusTest, OutSendsOnlyTheLowEightBits) {
    struct Case {
        std::int64_t value;
        const char* frame;
    };
    for (const Case& c :
         {Case{256, "W 00"}, Case{300, "W 2C"}, Case{-4, "W FC"}, Case{0x1234567822, "W 22"}}) {
        line.clear();
        bus.i2cStart();
        bus.i2cOut(c.value);
        bus.i2cStop();
        EXPECT_EQ(decodeTransactions(line.calls), std::vector<std::string>{c.frame}) << c.value;
    }
}

TEST_F(I2cBusTest, ResultsFollowCtsWhenNothingOrEverythingHoldsSda) {
    line.ctsIdle = 0;  // SDA never pulled low
    EXPECT_EQ(bus.i2cIn(), 255);
    EXPECT_EQ(bus.i2cOut(0x22), 0);
    line.ctsIdle = 1;  // SDA always low
    EXPECT_EQ(bus.i2cIn(), 0);
    EXPECT_EQ(bus.i2cOut(0x22), 1);
}

// 0xC4 read backwards would be 0x23: the order of the bits shows.
TEST_F(I2cBusTest, InClocksEachBitAndSamplesCtsAStepAfterSclRisesMostSignificantFirst) {
    line.queueReply({0xC4});
    bus.i2cStart();
    EXPECT_EQ(bus.i2cOut(0x23), 1);
    line.clear();
    EXPECT_EQ(bus.i2cIn(), 0xC4);
    std::vector<LineCall> expected;
    for (int bit : {1, 1, 0, 0, 0, 1, 0, 0}) {
        // SCL released (high), a step, CTS (on while the slave holds SDA low for a 0), a step,
        // SCL low again. DTR is never touched.
        for (const LineCall& c : {rts(0), wait(T), LineCall{LineCall::Cts, bit == 0 ? 1 : 0},
                                  wait(T), rts(1), wait(T)}) {
            expected.push_back(c);
        }
    }
    EXPECT_EQ(line.calls, expected);
}

// On a port whose CTS shows SDA late, a read comes no sooner than that delay after the last change
// that could move SDA: the steps already made count, and only what is left is waited. A delay
// the steps cover already adds nothing.
TEST(I2cBus, ReadsOnALatePortWaitOutWhatIsLeftOfTheDelay) {
    const auto bitsOfAByteRead = [](std::int64_t delayNs) {
        RecordingLine port;
        line::I2cBus master(port);
        line::ReadBack late;
        late.measured = true;
        late.delayNs = delayNs;
        port.setReadBack(late);
        port.queueReply({0x7F});
        master.i2cStart();
        master.i2cOut(0x23);
        port.clear();
        EXPECT_EQ(master.i2cIn(), 0x7F);
        return port.calls;
    };
    const LineCall low{LineCall::Cts, 1};
    const LineCall high{LineCall::Cts, 0};
    // 1 ms: the first bit comes 2.4 ms after SCL fell (the acknowledge's pause): no wait. Each
    // later one 0.4 ms after (a step after SCL falls, one after it rises): 0.6 ms more.
    std::vector<LineCall> expected{rts(0), wait(T), low, wait(T), rts(1), wait(T)};
    for (int bit = 1; bit < 8; ++bit) {
        for (const LineCall& c : {rts(0), wait(T), wait(0.6), high, wait(T), rts(1), wait(T)}) {
            expected.push_back(c);
        }
    }
    EXPECT_EQ(bitsOfAByteRead(1'000'000), expected);

    std::vector<LineCall> atOnce{rts(0), wait(T), low, wait(T), rts(1), wait(T)};
    for (int bit = 1; bit < 8; ++bit) {
        for (const LineCall& c : {rts(0), wait(T), high, wait(T), rts(1), wait(T)}) {
            atOnce.push_back(c);
        }
    }
    EXPECT_EQ(bitsOfAByteRead(400'000), atOnce);
    EXPECT_EQ(bitsOfAByteRead(0), atOnce);
}

TEST_F(I2cBusTest, FramingPrimitivesChangeLinesInOrderWithOneStepEach) {
    struct Case {
        const char* name;
        void (line::I2cBus::*op)();
        std::vector<LineCall> lines;
    };
    const std::vector<Case> cases{
        {"start", &line::I2cBus::i2cStart, {dtr(1), rts(1)}},
        {"stop", &line::I2cBus::i2cStop, {dtr(1), rts(0), dtr(0)}},
        {"ack", &line::I2cBus::i2cAck, {dtr(1), rts(0), rts(1), dtr(0)}},
        {"nak", &line::I2cBus::i2cNak, {dtr(0), rts(0), rts(1)}},
    };
    for (const Case& c : cases) {
        line.clear();
        (bus.*c.op)();
        std::vector<LineCall> expected;
        for (const LineCall& l : c.lines) {
            expected.push_back(l);
            expected.push_back(wait(T));
        }
        EXPECT_EQ(line.calls, expected) << c.name;
    }
}

TEST_F(I2cBusTest, StopLeavesBothLinesReleasedFromAnyState) {
    for (int startDtr : {0, 1}) {
        for (int startRts : {0, 1}) {
            line.clear();
            line.DTR(startDtr);
            line.RTS(startRts);
            bus.i2cStop();
            int lastDtr = -1;
            int lastRts = -1;
            for (const LineCall& c : line.calls) {
                if (c.kind == LineCall::Dtr) lastDtr = c.value;
                if (c.kind == LineCall::Rts) lastRts = c.value;
            }
            EXPECT_EQ(lastDtr, 0);
            EXPECT_EQ(lastRts, 0);
        }
    }
}

}  // namespace
