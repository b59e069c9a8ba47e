// The tuner protocol's lines as the FM-DX clients parse them: the signal's number form, the PI
// and group lines with their error bits, the login hash.
#include "modes/xdr/xdr_lines.h"
#include "modes/xdr/xdr_login.h"

#include <gtest/gtest.h>

namespace {

using namespace modes::xdr;

// Builds a group from four blocks in the order A, B, C, D and one error level for each. The levels
// used below run from 0, clean, to 3, lost.
rds::Group group(std::array<std::uint16_t, 4> blocks, std::array<int, 4> errors) {
    rds::Group g;
    g.blocks = blocks;
    g.errors = errors;
    return g;
}

// The level is rssi plus 11.25, so 40 gives 51.25 and 0 gives 11.25. The letter after S is s for
// stereo and m otherwise, and goes upper case when the third argument is true.
TEST(XdrLines, SignalLevelsInDbfWithTheStereoFlag) {
    struct Case {
        int rssi;
        bool stereo;
        bool mono;
        const char* line;
    } const cases[] = {
        {40, true, false, "Ss51.25,-1,-1"}, {9, false, false, "Sm20.25,-1,-1"},
        {0, false, false, "Sm11.25,-1,-1"}, {45, true, true, "SS56.25,-1,-1"},
        {20, false, true, "SM31.25,-1,-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(signalLine(c.rssi, c.stereo, c.mono), c.line);
    EXPECT_EQ(numberText(40.0), "40");
    EXPECT_EQ(numberText(51.5), "51.5");
    // A small negative value must round to a plain 0, with no minus sign left in front.
    EXPECT_EQ(numberText(-0.001), "0");
}

TEST(XdrLines, PiAndGroupLinesCarryEachBlocksErrorLevel) {
    const rds::Group clean = group({0xD3C2, 0x0549, 0x4394, 0x4E43}, {0, 0, 0, 0});
    EXPECT_EQ(piLine(clean), "PD3C2");
    EXPECT_EQ(groupLine(clean, false), "R054943944E4300");
    EXPECT_EQ(groupLine(clean, true), "RD3C2054943944E4300");

    // A corrected twice over, B clean, C heavily corrected, D lost: D as 0000 with error 3.
    const rds::Group rough = group({0x1234, 0x2000, 0xABCD, 0x5555}, {2, 0, 2, 3});
    // Each error level adds a question mark: level 2 on block A gives two.
    EXPECT_EQ(piLine(rough), "P1234??");
    // The error byte's layout differs between the two forms. Without block A, D takes the high
    // bits: 0x30 + 0x08 = 0x38. With A in front, D takes the lowest: 0x80 + 0x08 + 0x03 = 0x8B.
    EXPECT_EQ(groupLine(rough, false), "R2000ABCD000038");     // D 3<<4 | C 2<<2 | B 0
    EXPECT_EQ(groupLine(rough, true), "R12342000ABCD00008B");  // A 2<<6 | C 2<<2 | D 3
    EXPECT_EQ(groupLine(rough, false).size(), 15u);
    EXPECT_EQ(groupLine(rough, true).size(), 19u);

    // With block A lost there is no PI to report, so the result is empty rather than a line.
    EXPECT_FALSE(piLine(group({0x1234, 0, 0, 0}, {3, 0, 0, 0})).has_value());
}

TEST(XdrLines, TheLoginHashIsHexSha1OfSaltAndPasswordAnyCase) {
    // SHA1("abc"), the standard's own example.
    EXPECT_EQ(loginHash("ab", "c"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    const std::string h = loginHash("0123456789abcdef", "secret");
    std::string upper = h;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(sameHash(h, h));
    EXPECT_TRUE(sameHash(upper, h));
    // Changes only the last of the 40 digits, so a comparison that stops early would be caught.
    std::string wrong = h;
    wrong[39] = wrong[39] == '0' ? '1' : '0';
    EXPECT_FALSE(sameHash(wrong, h));
    // A matching prefix is not enough: 39 of the 40 digits must be refused.
    EXPECT_FALSE(sameHash(h.substr(0, 39), h));

    const std::string salt = newSalt();
    EXPECT_EQ(salt.size(), 16u);
    EXPECT_EQ(
        salt.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"),
        std::string::npos);
    EXPECT_NE(newSalt(), salt);
}

TEST(XdrLines, NumbersAfterTheCommandLetter) {
    EXPECT_EQ(numberAfter("T91400"), 91400);
    EXPECT_EQ(numberAfter("Q-1"), -1);
    EXPECT_EQ(numberAfter("Sa87500", 2), 87500);
    // Everything after the letter must be one whole number that fits: an empty rest, a point, a
    // space, trailing text and overflow each give no value.
    for (const char* bad : {"T", "T91.4", "T 91400", "T91400x", "T99999999999", "Tabc"}) {
        EXPECT_FALSE(numberAfter(bad).has_value()) << bad;
    }
}

}  // namespace
