// The decoder as tables of groups against the fields they give, each convention a broadcaster
// uses. Groups are written here block by block from the standard's layout.
#include "rds/decoder.h"

#include <gtest/gtest.h>

#include "rds/hex.h"
#include "rds_groups.h"

namespace {

using namespace rds_groups;

TEST(Decoder, EveryGroupSaysItsPiTypeTpAndProgrammeType) {
    EXPECT_EQ(decodeAll({ps0A("BENCH FM", 0)}).front(),
              R"({"pi":"0xD3C2","group":"0A","tp":true,"prog_type":"Pop music","ta":false,)"
              R"("is_music":true,"di":{"dynamic_pty":false}})");
    // RBDS names the same code otherwise; version B carries the PI in block C' too.
    Group b = group(0x6204, blockB(0, true, 0, 10, false), 0x6204, chars('K', 'U'));
    // The search is for part of the line only, as the group gives other fields as well. Programme
    // type 10 reads "Country" here and "Pop music" with the flag left out.
    EXPECT_NE(decodeAll({b}, true).front().find(R"("group":"0B","tp":false,"prog_type":"Country")"),
              std::string::npos);
    b.errors[0] = rds::kUncorrectable;
    EXPECT_NE(decodeAll({b}).front().find(R"("pi":"0x6204")"), std::string::npos) << "from C'";
    Group noB = ps0A("BENCH FM", 0);
    // Block B holds the group type and programme type, so with it lost only the PI of block A can
    // be given.
    noB.errors[1] = rds::kUncorrectable;
    EXPECT_EQ(decodeAll({noB}).front(), R"({"pi":"0xD3C2"})");
    // Block C may stand in for a lost PI only in a version B group, and the version bit is in
    // block B. With A and B both lost there is no telling, so the object is empty.
    noB.errors[0] = rds::kUncorrectable;
    EXPECT_EQ(decodeAll({noB}).front(), "{}");
}

// valuesOf returns one entry per group, empty where the group did not give the field, so each
// expected list also fixes which group gives the name. The order 0, 2, 1, 3 brings all four
// segments and still gives nothing.
TEST(Decoder, PsIsGivenOnceAPassBringsItsFourSegmentsInOrder) {
    const std::vector<Group> once{ps0A("BENCH FM", 0), ps0A("BENCH FM", 1), ps0A("BENCH FM", 2),
                                  ps0A("BENCH FM", 3)};
    EXPECT_EQ(valuesOf(once, "ps"), (std::vector<std::string>{"", "", "", "\"BENCH FM\""}));
    const std::vector<Group> outOfOrder{ps0A("BENCH FM", 0), ps0A("BENCH FM", 2),
                                        ps0A("BENCH FM", 1), ps0A("BENCH FM", 3)};
    EXPECT_EQ(valuesOf(outOfOrder, "ps"), (std::vector<std::string>(4, "")));
}

// One block the chip corrected heavily (BLE 2) is taken only once a second copy agrees: a
// miscorrected block cannot flash a wrong name. An uncorrectable block is never decoded.
TEST(Decoder, APsSegmentCorrectedHeavilyWaitsForASecondPassThatAgrees) {
    // Three passes of four groups, so segment s of a pass lands at index 4 * pass + s, and indexes
    // 3, 7 and 11 are the groups that end each pass. Segment 2 carries "H " in block D and is
    // marked heavily corrected in all three passes.
    std::vector<Group> groups;
    for (int pass = 0; pass < 3; ++pass) {
        for (int s = 0; s < 4; ++s) {
            Group g = ps0A("BENCH FM", s);
            if (s == 2) g.errors[3] = rds::kHeavilyCorrected;
            // Only the first pass carries the wrong letters. The second pass therefore differs
            // from the copy before it, and the third is the first to match its predecessor.
            if (s == 2 && pass == 0) g.blocks[3] = static_cast<std::uint16_t>(chars('X', 'X'));
            groups.push_back(g);
        }
    }
    const std::vector<std::string> ps = valuesOf(groups, "ps");
    EXPECT_EQ(ps[3], "") << "the first pass had a wrong, heavily corrected segment";
    EXPECT_EQ(ps[7], "") << "the second copy disagreed with the first";
    EXPECT_EQ(ps[11], "\"BENCH FM\"") << "two agreeing copies";
    // Segment 0 never arrives usable here, so the clean segments 1 to 3 after it must not give a
    // name with a gap.
    Group lost = ps0A("BENCH FM", 0);
    lost.errors[3] = rds::kUncorrectable;
    EXPECT_EQ(
        valuesOf({lost, ps0A("BENCH FM", 1), ps0A("BENCH FM", 2), ps0A("BENCH FM", 3)}, "ps")[3],
        "");
}

TEST(Decoder, RadioTextInEachConventionIsGivenOnTheGroupThatCompletesIt) {
    struct Case {
        const char* convention;
        std::vector<Group> groups;
        std::vector<std::string> expected;  // "radiotext" of each group
    };
    // Sixteen characters make four segments of four. The 0x0D is character 11, the last of segment
    // 2, so the text is whole on the third group and segment 3 is padding that adds nothing.
    const std::string ended = "Hello world\r    ";
    std::string padded = "Padded to sixty-four";
    // Filling all 64 places without a 0x0D means only the sixteenth segment completes the text.
    // The padding is dropped from the value given.
    padded.resize(64, ' ');
    // Twelve characters fill three segments exactly, with neither a 0x0D nor the full 64 places.
    // Nothing in segment 2 says it is the last, so only the return to segment 0 shows the end.
    const std::string unended = "No end here ";
    std::vector<Group> paddedGroups;
    for (int s = 0; s < 16; ++s) paddedGroups.push_back(rt2A(padded, s));
    std::vector<std::string> paddedExpected(15, "");
    paddedExpected.emplace_back("\"Padded to sixty-four\"");
    // 2B: two characters a group in block D, the PI in C'.
    const std::string shortText = "Kurz\r ";
    std::vector<Group> shortGroups;
    // Segment s carries characters 2s and 2s + 1, so the 0x0D at index 4 comes first in segment 2
    // and the third group completes the text.
    for (int s = 0; s < 3; ++s) {
        shortGroups.push_back(group(kPi, blockB(2, true, s), kPi,
                                    chars(shortText[static_cast<std::size_t>(2 * s)],
                                          shortText[static_cast<std::size_t>(2 * s + 1)])));
    }
    // The two rows with a lost segment differ on purpose. An ended text keeps segment 2 from the
    // first pass and is whole as soon as segment 1 comes. An unended one cannot trust the first
    // start-over, since segment 1 is missing, and waits for the next.
    const std::vector<Case> cases{
        {"ended by 0x0D",
         {rt2A(ended, 0), rt2A(ended, 1), rt2A(ended, 2), rt2A(ended, 3)},
         {"", "", "\"Hello world\"", ""}},
        {"padded to 64", paddedGroups, paddedExpected},
        {"2B, 32 at most", shortGroups, {"", "", "\"Kurz\""}},
        {"no fixed length: given when it starts over",
         {rt2A(unended, 0), rt2A(unended, 1), rt2A(unended, 2), rt2A(unended, 0)},
         {"", "", "", "\"No end here\""}},
        {"sent whole again: given once",
         {rt2A(ended, 0), rt2A(ended, 1), rt2A(ended, 2), rt2A(ended, 0), rt2A(ended, 1),
          rt2A(ended, 2)},
         {"", "", "\"Hello world\"", "", "", ""}},
        {"a segment lost: the next repeat fills it in",
         {rt2A(ended, 0), rt2A(ended, 2), rt2A(ended, 0), rt2A(ended, 1), rt2A(ended, 2)},
         {"", "", "", "\"Hello world\"", ""}},
        {"no fixed length, a segment lost: not given short, given once it is in",
         {rt2A(unended, 0), rt2A(unended, 2), rt2A(unended, 0), rt2A(unended, 1), rt2A(unended, 2),
          rt2A(unended, 0)},
         {"", "", "", "", "", "\"No end here\""}},
        {"a new A/B flag: a new message, nothing of the old",
         {rt2A(ended, 0), rt2A(ended, 1), rt2A("Bye\r", 0, 1)},
         {"", "", "\"Bye\""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valuesOf(c.groups, "radiotext"), c.expected) << c.convention;
    }
    EXPECT_EQ(valuesOf({rt2A("Bye\r", 0, 1)}, "rt_ab").front(), "\"B\"");
}

// 4A: the date as a Modified Julian Date, UTC hour and minute, the local offset in half hours.
Group clock4A(int mjd, int hour, int minute, int offsetHalfHours) {
    // The offset is a sign and a magnitude, not two's complement: bit 5 marks a negative one and
    // the low five bits count half hours. So -10 becomes 32 | 10 = 42.
    const int offset = (offsetHalfHours < 0 ? 1 << 5 : 0) | std::abs(offsetHalfHours);
    // The date and the hour both straddle blocks. Day 57847 puts 1 in the low bits of block B and
    // 25079 in the upper 15 bits of block C. Hour 21 puts its top bit in bit 0 of C and the
    // remaining 5 in the top four bits of D.
    return group(kPi, blockB(4, false, mjd >> 15), (mjd & 0x7FFF) << 1 | hour >> 4,
                 (hour & 0xF) << 12 | minute << 6 | offset);
}

// The group carries UTC, while the expected strings show local time, so adding the offset must
// carry into the date, and even the year. Five hours back from 02:15 is 21:15 the day before.
TEST(Decoder, ClockTimeIsLocalWithItsOffset) {
    struct Case {
        Group g;
        // Empty where the group must give no clock_time at all: hour 25 fits the five-bit field
        // but is not a time.
        const char* expected;
    };
    // MJD 57847 is 2017-04-04; 61405 is 2026-12-31.
    const Case cases[] = {
        {clock4A(57847, 21, 43, 4), "\"2017-04-04T23:43:00+02:00\""},
        {clock4A(61405, 23, 30, 2), "\"2027-01-01T00:30:00+01:00\""},   // past midnight
        {clock4A(61405, 2, 15, -10), "\"2026-12-30T21:15:00-05:00\""},  // back a day
        {clock4A(61405, 12, 0, 0), "\"2026-12-31T12:00:00Z\""},
        {clock4A(61405, 9, 5, 11), "\"2026-12-31T14:35:00+05:30\""},
        {clock4A(61405, 25, 0, 0), ""},  // no such hour
    };
    for (const Case& c : cases) EXPECT_EQ(valuesOf({c.g}, "clock_time").front(), c.expected);
}

TEST(Decoder, AlternativeFrequenciesByMethodAAndB) {
    // Method A: 3 AFs (count code 227) 91.4, 94.2, 102.3 MHz (codes 39, 67, 148), a filler.
    const std::vector<Group> a{ps0A("BENCH FM", 0, 227 << 8 | 39),
                               ps0A("BENCH FM", 1, 67 << 8 | 148)};
    // The first group brings the count and one frequency, so the list waits for the second. Values
    // are in kHz, 87500 + 100 * code, so code 39 gives 91400.
    EXPECT_EQ(valuesOf(a, "alt_frequencies_a"),
              (std::vector<std::string>{"", "[91400,94200,102300]"}));
    // Method B: 5 entries (count 229), tuned 89.3 (code 18); 89.3-95.6 same programme (ascending),
    // 101.0-89.3 a regional variant (descending), 89.3-104.8 same.
    const std::vector<Group> b{ps0A("BENCH FM", 0, 229 << 8 | 18),
                               ps0A("BENCH FM", 1, 18 << 8 | 81),
                               ps0A("BENCH FM", 2, 135 << 8 | 18)};
    // Each pair after the first names the tuned frequency, code 18, beside an alternative, and the
    // order of the two sorts it: 18, 81 ascends and gives 95600 as the same programme, 135, 18
    // descends and gives 101000 as a variant.
    EXPECT_EQ(valuesOf(b, "alt_frequencies_b")[2],
              R"({"tuned_frequency":89300,"same_programme":[95600],"regional_variants":[101000]})");
    // An LF/MF frequency after code 250: 1 LF at 153 kHz.
    const std::vector<Group> lf{ps0A("BENCH FM", 0, 226 << 8 | 39),
                                ps0A("BENCH FM", 1, 250 << 8 | 1)};
    // Code 250 only changes how the next code is read and takes no place in the count: 226
    // announces two entries, 91.4 MHz and the 153 kHz one.
    EXPECT_EQ(valuesOf(lf, "alt_frequencies_a")[1], "[91400,153]");
}

TEST(Decoder, SlowLabellingCodesGiveCountryLanguageAndItem) {
    const int pin = 15 << 11 | 17 << 6 | 20;  // the 15th, 17:20
    // Bits 12 to 14 of block C choose what its lower bits mean. The three groups send variants 0,
    // 3 and 6, which is why the checks below look at indexes 0, 1 and 2.
    const std::vector<Group> g{group(kPi, blockB(1, false, 0), 0x00E0, pin),
                               group(kPi, blockB(1, false, 0), 3 << 12 | 0x08, pin),
                               group(kPi, blockB(1, false, 0), 1 << 15 | 6 << 12 | 0x5AB, 0)};
    // The extended country code 0xE0 is shared by several countries; the first hex digit of the
    // PI, D, settles on Germany.
    EXPECT_EQ(valuesOf(g, "country")[0], "\"de\"");
    EXPECT_EQ(valuesOf(g, "language")[1], "\"German\"");
    EXPECT_EQ(valuesOf(g, "prog_item_number")[0], std::to_string(pin));
    EXPECT_EQ(valuesOf(g, "prog_item_started")[0], R"({"day":15,"time":"17:20"})");
    EXPECT_EQ(valuesOf(g, "slc_broadcaster_bits")[2], "\"0x5AB\"");
    // The linkage flag is bit 15 of block C, outside the variant, so every one of these groups
    // gives it.
    EXPECT_EQ(valuesOf(g, "has_linkage"), (std::vector<std::string>{"false", "false", "true"}));
}

TEST(Decoder, PtynRadioTextPlusOtherNetworksAndLongPs) {
    const std::vector<Group> ptyn{
        group(kPi, blockB(10, false, 0), chars('S', 'I'), chars('M', 'U')),
        group(kPi, blockB(10, false, 1), chars('L', 'A'), chars('T', 'E'))};
    EXPECT_EQ(valuesOf(ptyn, "pty_name")[1], "\"SIMULATE\"");

    // RT+ announced for 11A (3A, AID 0x4BD7), tagging "Artist - Title": item.artist (4) at 0,
    // length 6 (marker 5), item.title (1) at 9, length 5 (marker 4).
    const std::string text = "Artist - Title\r ";
    // A content type has six bits, and both are split: the first between blocks B and C, the
    // second between C and D. The length marker is one less than the length, so 5 marks the six
    // characters of "Artist".
    const Group rtPlus =
        group(kPi, blockB(11, false, 1 << 4 | 1 << 3 | (4 >> 3)),
              (4 & 7) << 13 | 0 << 7 | 5 << 1 | (1 >> 5), (1 & 0x1F) << 11 | 9 << 5 | 4);
    // Order matters: the announcement ties group 11A to RT+, and the text must be whole before the
    // tags can be cut from it. Its 0x0D is character 14, in segment 3, so the tags come last, at
    // index 5.
    const std::vector<Group> plus{group(kPi, blockB(3, false, 11 << 1), 0, 0x4BD7),
                                  rt2A(text, 0),
                                  rt2A(text, 1),
                                  rt2A(text, 2),
                                  rt2A(text, 3),
                                  rtPlus};
    EXPECT_EQ(valuesOf(plus, "radiotext_plus")[5],
              R"({"item_running":true,"item_toggle":1,"tags":[{"content-type":"item.artist",)"
              R"("data":"Artist"},{"content-type":"item.title","data":"Title"}]})");

    // EON: another network's PS in four 14A variants, its TA in 14B.
    const int on = 0xD3C5;
    std::vector<Group> eon;
    const char* name = "OTHER FM";
    // Each variant carries two characters of the name in block C and the other network's PI in
    // block D, so the whole name is there only on the fourth group.
    for (int v = 0; v < 4; ++v)
        eon.push_back(group(kPi, blockB(14, false, v), chars(name[2 * v], name[2 * v + 1]), on));
    eon.push_back(group(kPi, blockB(14, true, 1 << 4 | 1 << 3), kPi, on));
    const std::vector<std::string> others = valuesOf(eon, "other_network");
    EXPECT_EQ(others[3], R"({"pi":"0xD3C5","tp":false,"ps":"OTHER FM"})");
    EXPECT_EQ(others[4], R"({"pi":"0xD3C5","tp":true,"ta":true})");

    // Long PS: UTF-8 as sent, ended by 0x0D.
    const std::string longPs =
        "Bench FM \xC3\xBC"
        "ber alles\r";
    std::vector<Group> lps;
    for (int s = 0; s * 4 < static_cast<int>(longPs.size()); ++s) {
        std::string seg = longPs.substr(static_cast<std::size_t>(s * 4), 4);
        // The name is 21 bytes, so the sixth segment holds the 0x0D alone. Without the padding,
        // seg[2] and seg[3] would be read past its end.
        seg.resize(4, ' ');
        lps.push_back(
            group(kPi, blockB(15, false, s), chars(seg[0], seg[1]), chars(seg[2], seg[3])));
    }
    // The two bytes of the umlaut are 9 and 10, split between blocks C and D of segment 2, so the
    // bytes must be joined before they are read as UTF-8. The literal is broken after \xBC because
    // the b that follows would count as another hex digit.
    EXPECT_EQ(valuesOf(lps, "long_ps").back(),
              "\"Bench FM \xC3\xBC"
              "ber alles\"");
}

TEST(Decoder, TextsGoThroughTheRdsCharacterSet) {
    // 0x99 is u with umlaut, 0x24 the currency sign, 0x0A a line feed.
    const std::string name = "M\x99LLER$ ";
    const std::vector<Group> g{ps0A(name.c_str(), 0), ps0A(name.c_str(), 1), ps0A(name.c_str(), 2),
                               ps0A(name.c_str(), 3)};
    // The closing space stays: a PS has a fixed width of eight, unlike a RadioText, which loses
    // its padding.
    EXPECT_EQ(valuesOf(g, "ps")[3], "\"M\xC3\xBCLLER\xC2\xA4 \"");
}

TEST(HexLines, RdsSpyLinesTheirHeadersStampsAndLostBlocks) {
    const rds::HexLine spy = rds::parseHexLine("6204 0130 966B 594C @2019/05/04 20:15:21.52");
    ASSERT_EQ(spy.kind, rds::HexLine::Kind::Group);
    EXPECT_EQ(spy.group.blocks, (std::array<std::uint16_t, 4>{0x6204, 0x0130, 0x966B, 0x594C}));
    EXPECT_EQ(rds::hexLine(spy.group), "6204 0130 966B 594C");
    // Dashes mark a lost block, and lower case and a trailing carriage return are accepted.
    // Writing the group out again gives upper case and keeps the dashes.
    const rds::HexLine lost = rds::parseHexLine("6204 ---- 966b 594C\r");
    ASSERT_EQ(lost.kind, rds::HexLine::Kind::Group);
    EXPECT_FALSE(lost.group.has(rds::B));
    EXPECT_EQ(rds::hexLine(lost.group), "6204 ---- 966B 594C");
    for (const char* skipped : {"", "   ", "<recorder=\"RDS Spy\" date=\"2019-05-04\">", "# note",
                                "@2019/05/04 20:15:21.52"}) {
        EXPECT_EQ(rds::parseHexLine(skipped).kind, rds::HexLine::Kind::Skipped) << skipped;
    }
    // One way to fail per line: a block short, a digit short, a character too many, a letter that
    // is not hex, spaces in the wrong places, and bytes that are no text.
    for (const char* bad : {"6204 0130 966B", "6204 0130 966B 594", "6204 0130 966B 594CX",
                            "62G4 0130 966B 594C", "6204013 0966B594C", "\xff\xfe"}) {
        const rds::HexLine h = rds::parseHexLine(bad);
        EXPECT_EQ(h.kind, rds::HexLine::Kind::Malformed) << bad;
        EXPECT_FALSE(h.error.empty()) << bad;
    }
}

TEST(Json, StringsAreEscapedAsJsonAsks) {
    EXPECT_EQ(rds::jsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
    EXPECT_EQ(rds::jsonString("\xC3\xBC"), "\"\xC3\xBC\"") << "UTF-8 kept";
    // 0xE2 opens a three-byte sequence, but a plain b follows. Only the bad byte is replaced, and
    // the b must survive. 0xC2 0x9B is valid UTF-8 for a control character, so it is escaped and
    // not replaced.
    EXPECT_EQ(rds::jsonString("a\xE2"
                              "b\xC2\x9B"
                              "c\x1B"),
              "\"a\xEF\xBF\xBD"
              "b\\u009bc\\u001b\"")
        << "an invalid byte as U+FFFD, control characters escaped, C1 as well";
}

}  // namespace
