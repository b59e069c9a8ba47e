#include "receiver/word_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using receiver::splitWord;
using receiver::WordBytes;

TEST(SplitWord, RoundsHalfToEvenThenSplitsHighByteFirst) {
    struct Case {
        double value;
        WordBytes bytes;
    };
    for (const Case& c : {
             Case{8800, {0x22, 0x60}},
             Case{549, {0x02, 0x25}},
             Case{549.5, {0x02, 0x26}},  // 550
             Case{548.5, {0x02, 0x24}},  // 548
             Case{88.5, {0x00, 0x58}},   // 88
             Case{0.4999, {0x00, 0x00}},
             Case{-4, {0x00, 0xFC}},    // quotient truncates to 0; -4 AND 255
             Case{-300, {0xFF, 0xD4}},  // quotient -1; -300 AND 255
             Case{-2.5, {0x00, 0xFE}},  // -2
             Case{65535, {0xFF, 0xFF}},
             Case{65536, {0x00, 0x00}},  // high byte 256: eight bits go out
             Case{0x3402, {0x34, 0x02}},
         }) {
        EXPECT_EQ(splitWord(c.value), c.bytes) << c.value;
    }
}

// Beyond 32 bits the same rule holds for the exact whole number, and what names no number is 0.
TEST(SplitWord, HugeAndNonFiniteValuesStayConsistentWithoutOverflow) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        WordBytes bytes;
    };
    for (const Case& c : {
             Case{2147483648.0, {0x00, 0x00}},           // 2^31
             Case{4294967296.0 + 0x1234, {0x12, 0x34}},  // 2^32 + 0x1234
             Case{-4294967296.0 - 4, {0x00, 0xFC}},      // quotient -2^24 (low byte 0); AND 255
             Case{9007199254740992.0 + 0x1234, {0x12, 0x34}},         // 2^53 + 0x1234
             Case{std::numeric_limits<double>::max(), {0x00, 0x00}},  // a multiple of 2^16
             Case{inf, {0, 0}},
             Case{-inf, {0, 0}},
             Case{std::nan(""), {0, 0}},
         }) {
        const WordBytes got = splitWord(c.value);
        EXPECT_EQ(got, c.bytes) << c.value;
        EXPECT_GE(got.high, 0);
        EXPECT_LE(got.high, 255);
        EXPECT_GE(got.low, 0);
        EXPECT_LE(got.low, 255);
    }
}

}  // namespace
