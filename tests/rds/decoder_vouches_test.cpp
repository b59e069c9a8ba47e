// What the decoder withholds: each row a way a station, a noisy channel or a file once made it
// show what the station never sent.
#include <gtest/gtest.h>

#include "rds/decoder.h"
#include "rds/hex.h"
#include "rds_groups.h"

namespace {

using namespace rds_groups;

// The groups given by their hex lines.
std::vector<Group> hex(std::initializer_list<const char*> lines) {
    std::vector<Group> out;
    for (const char* line : lines) out.push_back(rds::parseHexLine(line).group);
    return out;
}

// The non-empty values of `key`, in order.
std::vector<std::string> given(const std::vector<Group>& groups, const std::string& key) {
    std::vector<std::string> out;
    for (std::string& v : valuesOf(groups, key)) {
        if (!v.empty()) out.push_back(std::move(v));
    }
    return out;
}

using Values = std::vector<std::string>;

TEST(DecoderVouches, AnOpenDataAnnouncementNeverTakesOverAGroupTheStandardGivesAFeature) {
    // RT+ announced for 0A ("D3C2 3400 0000 4BD7"), then for 2A: shown, and the PS and the
    // RadioText decode as ever.
    const std::vector<Group> groups = joined({hex({"D3C2 3400 0000 4BD7"}),
                                              psGroups("BENCH FM"),
                                              {rtPlusAnnouncement(2)},
                                              rtGroups("Hello\r")});
    EXPECT_EQ(given(groups, "ps"), Values{"\"BENCH FM\""});
    EXPECT_EQ(given(groups, "radiotext"), Values{"\"Hello\""});
    EXPECT_TRUE(given(groups, "radiotext_plus").empty());
    EXPECT_EQ(given(groups, "open_data_app"),
              (Values{R"j({"oda_group":"0A","app_id":"0x4BD7","app_name":"RadioText+ (RT+)"})j",
                      R"j({"oda_group":"2A","app_id":"0x4BD7","app_name":"RadioText+ (RT+)"})j"}));
    for (const int code : {0, 1, 2, 3, 4, 5, 6, 8, 20, 28, 29, 30, 31}) {
        EXPECT_FALSE(rds::freeForOda(code)) << code;  // 0A..2B, 3A, 4A, 10A, 14A..15B
    }
    for (const int code : {7, 9, 10, 11, 12, 16, 17, 21, 22, 23, 27}) {
        EXPECT_TRUE(rds::freeForOda(code)) << code;  // 3B, 4B, 5A..9B, 10B, 11A..13B
    }
}

// Tags mark the message being sent; they are given once it is whole, never cut from the text
// before it.
TEST(DecoderVouches, RadioTextPlusTagsComeFromTheirOwnTextOnceItIsWhole) {
    const Mark artist{4, 0, 5};  // item.artist, 6 characters from 0
    const Mark title{1, 9, 4};   // item.title, 5 characters from 9
    const Mark bench{31, 0, 7};  // stationname.short, 8 characters from 0
    const std::string song = "Artist - Title\r";
    const std::string other = "Bench FM: tuned by hand\r";
    const std::string songTags =
        R"({"item_running":true,"item_toggle":0,"tags":[{"content-type":"item.artist",)"
        R"("data":"Artist"},{"content-type":"item.title","data":"Title"}]})";
    struct Case {
        const char* what;
        std::vector<Group> groups;
        Values tags;  // the radiotext_plus values given
    };
    const std::vector<Group> half = rtGroups(other, 1);
    const std::vector<Case> cases{
        {"the song's text whole: its tags",
         joined({{rtPlusAnnouncement()}, rtGroups(song), {rtPlus11A(0, true, artist, title)}}),
         {songTags}},
        {"tags before their text is whole: none",
         joined({{rtPlusAnnouncement(), rtPlus11A(0, true, artist, title)}, rtGroups(song)}),
         {}},
        {"a new message under way (A/B changed): nothing cut from the old one, then its own",
         joined({{rtPlusAnnouncement()},
                 rtGroups(song),
                 {half[0], half[1], rtPlus11A(1, true, bench, {})},
                 {half.begin() + 2, half.end()},
                 {rtPlus11A(1, true, bench, {})}}),
         {R"({"item_running":true,"item_toggle":1,"tags":[{"content-type":)"
          R"("stationname.short","data":"Bench FM"}]})"}},
        {"the item toggled, the A/B flag kept: the text must come whole again first",
         joined({{rtPlusAnnouncement()},
                 rtGroups(song),
                 {rtPlus11A(0, true, artist, title), rtPlus11A(1, true, artist, title)},
                 rtGroups(song),
                 {rtPlus11A(1, true, artist, title)}}),
         {songTags, R"({"item_running":true,"item_toggle":1,"tags":[{"content-type":"item.artist",)"
                    R"("data":"Artist"},{"content-type":"item.title","data":"Title"}]})"}},
        {"no item running: no item tags",
         joined({{rtPlusAnnouncement()}, rtGroups(song), {rtPlus11A(0, false, artist, bench)}}),
         {R"({"item_running":false,"item_toggle":0,"tags":[{"content-type":)"
          R"("stationname.short","data":"Artist -"}]})"}},
        {"positions count characters: one after an umlaut",
         joined({{rtPlusAnnouncement()},
                 rtGroups("M\x97tley - Song\r"),
                 {rtPlus11A(0, true, {4, 0, 5}, {1, 9, 3})}}),
         {R"({"item_running":true,"item_toggle":0,"tags":[{"content-type":"item.artist",)"
          "\"data\":\"M\xC3\xB6tley\"},{\"content-type\":\"item.title\",\"data\":\"Song\"}]}"}},
    };
    for (const Case& c : cases) EXPECT_EQ(given(c.groups, "radiotext_plus"), c.tags) << c.what;
    rds::Decoder d;
    for (const Group& g : cases[0].groups) d.decode(g);
    EXPECT_EQ(d.station().rtPlus,
              (std::vector<rds::RtPlusTag>{{"item.artist", "Artist"}, {"item.title", "Title"}}));
}

// A RadioText is given whole or not at all, on a clean channel and a noisy one.
TEST(DecoderVouches, ARadioTextIsNeverGivenFromAFragment) {
    const std::string unended = "No end here ";
    const std::vector<Group> u = rtGroups(unended);
    Group unknown = ps0A("BENCH FM", 0);
    unknown.errors[1] = rds::kUncorrectable;  // a group whose type nobody knows: maybe RT
    Group wrong = rt2A("Hello world\r    ", 1);
    wrong.blocks[2] = static_cast<std::uint16_t>(chars('X', 'y'));
    wrong.errors[2] = rds::kHeavilyCorrected;  // corrected to the wrong word
    Group again = rt2A("Hello world\r    ", 1);
    again.errors[2] = rds::kHeavilyCorrected;
    const std::vector<Group> ended = rtGroups("Hello world\r");
    const std::vector<Group> changed = rtGroups("No end heRe ");
    const std::vector<Group> changedB = rtGroups("No end heRe ", 1);
    struct Case {
        const char* what;
        std::vector<Group> groups;
        Values texts;
    };
    const std::vector<Case> cases{
        {"one segment seen twice, other groups between",
         hex({"A540 2540 5369 676E", "A540 0548 E0CD 4142", "A540 0549 E0CD 4344",
              "A540 2540 5369 676E", "A540 2540 5369 676E"}),
         {}},
        {"no fixed length: a group lost before the start-over may have been its last segment",
         joined({u, {unknown}, {u[0]}}),
         {}},
        {"no fixed length: the pass after the loss brings it whole",
         joined({u, {unknown}, u, {u[0]}}),
         {"\"No end here\""}},
        {"no fixed length: a segment sent twice in a row breaks no pass",
         {u[0], u[1], u[1], u[2], u[0]},
         {"\"No end here\""}},
        {"no fixed length, sent pass after pass: given once",
         joined({u, u, u, u, {u[0]}}),
         {"\"No end here\""}},
        {"given again when it changes: a character, then the A/B flag",
         joined({u, changed, changed, changedB, changedB, {changedB[0]}}),
         {"\"No end here\"", "\"No end heRe\"", "\"No end heRe\""}},
        {"a segment corrected heavily (wrongly, then rightly) waits for two copies that agree",
         {ended[0], wrong, ended[2], ended[0], again, ended[2], ended[0], again, ended[2]},
         {"\"Hello world\""}},
    };
    for (const Case& c : cases) EXPECT_EQ(given(c.groups, "radiotext"), c.texts) << c.what;
    rds::Decoder d;
    for (const Group& g : cases.back().groups) d.decode(g);
    EXPECT_EQ(d.station().radiotext, "Hello world");
}

TEST(DecoderVouches, OneOddPiIsSkippedAndANewOneTakesOverWhenItComesTwice) {
    const std::vector<Group> ps = psGroups("BENCH FM");
    Group odd = ps0A("XXXXXXXX", 1);
    odd.blocks[0] = 0x1234;
    rds::Decoder d;
    for (const Group& g : {ps[0], ps[1], odd, ps[2], ps[3]}) d.decode(g);
    EXPECT_EQ(d.station().ps, "BENCH FM") << "a corrupt PI costs its group, not the name";
    EXPECT_EQ(d.skippedGroups(), 1);
    // Heavily corrected, a PI never takes over, however often.
    Group noisy = odd;
    noisy.errors[0] = rds::kHeavilyCorrected;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.decode(noisy).text(), "{}");
    EXPECT_EQ(d.station().pi, kPi);
    // Clean and twice in a row: a new station, nothing of the old one.
    EXPECT_EQ(d.decode(odd).text(), "{}");
    EXPECT_NE(d.decode(odd).text().find(R"("pi":"0x1234")"), std::string::npos);
    EXPECT_EQ(d.station().pi, 0x1234);
    EXPECT_EQ(d.station().ps, "");
    EXPECT_EQ(d.skippedGroups(), 5);
}

TEST(DecoderVouches, AlternativeFrequenciesOnceEachWhateverTheStationRepeats) {
    // 5 AFs (count 229) from 91.4 MHz (39); the pair 94.2/102.3 (67, 148) sent three times.
    const auto af = [](int c) { return ps0A("BENCH FM", 0, c); };
    EXPECT_EQ(given({af(229 << 8 | 39), af(67 << 8 | 148), af(67 << 8 | 148), af(67 << 8 | 148),
                     af(150 << 8 | 160)},
                    "alt_frequencies_a"),
              Values{"[91400,94200,102300,102500,103500]"});
    struct Case {
        const char* what;
        std::vector<Group> groups;
        const char* list;
    };
    const Case cases[] = {
        {"the top of the band, code 204", {af(226 << 8 | 204), af(1 << 8 | 205)}, "[107900,87600]"},
        {"LF and MF after code 250",
         {af(227 << 8 | 39), af(250 << 8 | 15), af(250 << 8 | 16)},
         "[91400,279,531]"},
        {"the top of MF", {af(225 << 8 | 250), af(135 << 8 | 205)}, "[1602]"},
        {"a frequency the list names twice, once",
         {af(229 << 8 | 39), af(67 << 8 | 148), af(67 << 8 | 150)},
         "[91400,94200,102300,102500]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(given(c.groups, "alt_frequencies_a"), Values{c.list}) << c.what;
    }
}

TEST(DecoderVouches, ProgrammeItemsIn1AAnd1BAndNoneForDayZero) {
    const int pin = 15 << 11 | 17 << 6 | 20;  // the 15th, 17:20
    const std::vector<Group> g{group(kPi, blockB(1, true, 0), kPi, pin),
                               group(kPi, blockB(1, false, 0), 0x00E0, 0),
                               group(kPi, blockB(1, false, 0), 0x00E0, 17 << 6 | 20)};
    EXPECT_EQ(valuesOf(g, "prog_item_number"), (Values{std::to_string(pin), "", ""}));
    EXPECT_EQ(valuesOf(g, "prog_item_started"), (Values{R"({"day":15,"time":"17:20"})", "", ""}));
}

TEST(DecoderVouches, BytesThatAreNoTextBecomeText) {
    const auto fill = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    // PS ended early by 0x0D: padding after it. A line feed in a PTYN reads as a space.
    EXPECT_EQ(given(psGroups("CRI.CN\r\r"), "ps"), Values{"\"CRI.CN  \""});
    const std::string ptyn = fill("ROCK\nPOP", 8);
    EXPECT_EQ(
        given({group(kPi, blockB(10, false, 0), chars(ptyn[0], ptyn[1]), chars(ptyn[2], ptyn[3])),
               group(kPi, blockB(10, false, 1), chars(ptyn[4], ptyn[5]), chars(ptyn[6], ptyn[7]))},
              "pty_name"),
        Values{"\"ROCK POP\""});
    // A long PS is UTF-8: a lone lead byte becomes U+FFFD.
    const std::string longPs = fill("Caf\xE2 FM\r", 8);
    std::vector<Group> lps;
    for (int s = 0; s < 2; ++s) {
        const std::string seg = longPs.substr(static_cast<std::size_t>(s * 4), 4);
        lps.push_back(
            group(kPi, blockB(15, false, s), chars(seg[0], seg[1]), chars(seg[2], seg[3])));
    }
    EXPECT_EQ(given(lps, "long_ps"), Values{"\"Caf\xEF\xBF\xBD FM\""});
    // A file's bytes in a malformed line's message are escaped.
    const rds::HexLine bad = rds::parseHexLine("\x1b[2J 0130 966B 594C");
    EXPECT_EQ(bad.error, "'\\x1B[2J' is not a block in hex");
    for (const char* skipped : {"\xEF\xBB\xBF", "% RDS hexgroups", "\xEF\xBB\xBF# note"}) {
        EXPECT_EQ(rds::parseHexLine(skipped).kind, rds::HexLine::Kind::Skipped) << skipped;
    }
    EXPECT_EQ(rds::parseHexLine("\xEF\xBB\xBF"
                                "6204 0130 966B 594C")
                  .kind,
              rds::HexLine::Kind::Group);
}

// A long PS of 23 characters padded with zeros to 32, as a station sends it: the zeros end it as
// 0x0D does, whatever segment the reading starts at and whichever is lost or corrected heavily
// in the first pass; given once all segments up to the end have come, and not before.
TEST(DecoderVouches, ALongPsPaddedWithZerosIsGivenOnceItsSegmentsToTheEndHaveCome) {
    std::string name = "Breeze 100.6 Gold Coast";
    name.resize(32, '\0');
    const auto segment = [&](int s) {
        const std::string seg = name.substr(static_cast<std::size_t>(s * 4), 4);
        return group(kPi, blockB(15, false, s), chars(seg[0], seg[1]), chars(seg[2], seg[3]));
    };
    for (int start = 0; start < 8; ++start) {
        for (int hit = -1; hit < 8; ++hit) {
            std::vector<Group> groups;
            for (int k = 0; k < 16; ++k) {
                Group g = segment((start + k) % 8);
                if (k < 8 && (start + k) % 8 == hit) g.errors[2] = rds::kHeavilyCorrected;
                groups.push_back(g);
            }
            const Values ps = given(groups, "long_ps");
            ASSERT_FALSE(ps.empty()) << "from " << start << ", hit " << hit;
            EXPECT_EQ(ps.front(), "\"Breeze 100.6 Gold Coast\"") << start << " " << hit;
        }
    }
    // Segments 0..4 and the end's: given on the end's, not on the zeros before it.
    std::vector<Group> early{segment(6), segment(7), segment(0), segment(1), segment(2),
                             segment(3), segment(4)};
    EXPECT_TRUE(given(early, "long_ps").empty());
    early.push_back(segment(5));
    EXPECT_EQ(given(early, "long_ps"), Values{"\"Breeze 100.6 Gold Coast\""});
}

// The rows a planted fault once passed: each bit read from its own place.
TEST(DecoderVouches, EachFieldFromItsOwnBits) {
    const int on = 0xD3C5;
    // 14B: TP in bit 4, TA in bit 3.
    EXPECT_EQ(given({group(kPi, blockB(14, true, 1 << 3), kPi, on)}, "other_network"),
              Values{R"({"pi":"0xD3C5","tp":false,"ta":true})"});
    // 14A variant 5: the tuning network's 91.4 MHz (39) high, the other network's 94.2 (67) low.
    EXPECT_EQ(given({group(kPi, blockB(14, false, 5), 39 << 8 | 67, on)}, "other_network"),
              Values{R"({"pi":"0xD3C5","tp":false,"kilohertz":94200})"});
    // A long PS that changes is given again.
    std::vector<Group> names;
    for (const char* name : {"ONE\r", "TWO\r"}) {
        names.push_back(
            group(kPi, blockB(15, false, 0), chars(name[0], name[1]), chars(name[2], name[3])));
    }
    EXPECT_EQ(given(names, "long_ps"), (Values{"\"ONE\"", "\"TWO\""}));
    // RT+: item running in bit 3, the toggle in bit 4.
    EXPECT_EQ(given(joined({{rtPlusAnnouncement()},
                            rtGroups("Artist - Title\r"),
                            {rtPlus11A(0, true, {4, 0, 5}, {})}}),
                    "radiotext_plus")
                  .front()
                  .substr(0, 37),
              R"({"item_running":true,"item_toggle":0,)");
}

}  // namespace
