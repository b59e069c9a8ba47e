// Reading the simulated board's RDS through the chip's FIFO (virtual clock): what a station
// sends arrives once, decoded; hex lines carry it unchanged.
#include <gtest/gtest.h>

#include <set>

#include "modes/rds/rds_panel.h"
#include "modes/rds/rds_reading.h"
#include "rds/decoder.h"
#include "rds/hex.h"
#include "sim/sim_board.h"

namespace {

struct Read {
    modes::RdsReading reading;
    std::vector<rds::Group> groups;
    std::vector<std::string> json;
    rds::Station station;
};

Read readFor(sim::SimBoard& board, int channel, double seconds) {
    Read r;
    rds::Decoder decoder;
    modes::RdsSetup setup;
    setup.channel = {receiver::Band::Fm, channel};
    setup.seconds = seconds;
    setup.onGroup = [&](const receiver::RdsGroupRead& g, const modes::RdsReading&) {
        r.groups.push_back(g.group);
        r.json.push_back(receiver::decodeRead(decoder, g).text());
    };
    r.reading = modes::runRds(board, setup);
    r.station = decoder.station();
    return r;
}

bool anyHas(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines) {
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

// A minute and a half of the board's 91.40 MHz: every group the station sent, none twice, its name,
// its text, its clock crossing into the new year, its AFs, its RT+ tags.
TEST(Rds, ALiveReadingGivesTheStationsNameTextAndClock) {
    sim::SimBoard board;
    const Read r = readFor(board, 9140, 95);
    EXPECT_EQ(r.reading.status, modes::kDone) << r.reading.message;
    EXPECT_FALSE(board.isOpen()) << "the port is let go";
    EXPECT_EQ(r.station.ps, "BENCH FM");
    EXPECT_TRUE(anyHas(r.json, R"("radiotext":"The Resistors - Ohm Sweet Ohm","rt_ab":"A")"));
    EXPECT_TRUE(anyHas(r.json, R"("radiotext":"Bench FM: tuned by hand since 1998","rt_ab":"B")"));
    EXPECT_TRUE(anyHas(r.json, R"("clock_time":"2027-01-01T00:0)")) << "at 00:00 or 00:01";
    EXPECT_TRUE(anyHas(r.json, R"("alt_frequencies_a":[91400,94200,102300])"));
    EXPECT_TRUE(anyHas(r.json, R"("country":"de")"));
    EXPECT_TRUE(anyHas(r.json, R"("pty_name":"SIMULATE")"));
    EXPECT_TRUE(anyHas(r.json, R"({"content-type":"item.artist","data":"The Resistors"})"));
    // At the standard pace a read takes 130 ms, longer than a group's 87.6: as many groups as
    // the bus can read (7.7 a second), the rest counted lost, none read twice.
    EXPECT_GE(r.reading.groups, 95 * 7);
    EXPECT_GT(r.reading.overflows, 0);
    for (std::size_t i = 1; i < r.groups.size(); ++i) {
        EXPECT_FALSE(r.groups[i].blocks == r.groups[i - 1].blocks && r.groups[i].type() != 0)
            << "group " << i << " read twice";
    }
    EXPECT_EQ(r.reading.badBlocks, 0);
}

// Each length convention of RadioText a station uses, and a name that changes.
TEST(Rds, EachStationsConventionIsDecoded) {
    struct Case {
        int channel;
        const char* ps;
        const char* radiotext;
    };
    const Case cases[] = {
        {9980, nullptr, "Padded to sixty-four characters with spaces, as many stations do"},
        {10230, "KURZ FM ", "Short text in 2B groups"},
        {10590, "ENDLESS ", "Traffic at half past"},
    };
    for (const Case& c : cases) {
        sim::SimBoard board;
        const Read r = readFor(board, c.channel, 20);
        EXPECT_EQ(r.reading.status, modes::kDone) << c.channel << ": " << r.reading.message;
        if (c.ps) {
            EXPECT_EQ(r.station.ps, c.ps) << c.channel;
        }
        EXPECT_EQ(r.station.radiotext, c.radiotext) << c.channel;
    }
    // The rotating name shows each of its words whole, the one with an umlaut in UTF-8.
    sim::SimBoard board;
    const Read r = readFor(board, 9980, 20);
    for (const char* name : {R"("ps":"RADIO   ")", R"("ps":"SIMULA- ")", R"("ps":"TED     ")",
                             "\"ps\":\"M\xC3\xBCLLER  \""}) {
        EXPECT_TRUE(anyHas(r.json, name)) << name;
    }
}

TEST(Rds, AChannelWithoutRdsIsSaidToHaveNone) {
    sim::SimBoard board;
    const Read r = readFor(board, 8850, 30);
    EXPECT_EQ(r.reading.status, modes::kFailed);
    EXPECT_EQ(r.reading.message, "no RDS on FM:88.50 within 5 s (no sync)");
    EXPECT_LT(board.clock().nowNs(), 10'000'000'000) << "said after a few seconds, not thirty";
}

// The values of `key` the lines gave, each once.
std::set<std::string> valuesOf(const std::vector<std::string>& lines, const std::string& key) {
    std::set<std::string> out;
    const std::string marker = "\"" + key + "\":\"";
    for (const std::string& l : lines) {
        const std::size_t at = l.find(marker);
        if (at == std::string::npos) continue;
        const std::size_t from = at + marker.size();
        out.insert(l.substr(from, l.find('"', from) - from));
    }
    return out;
}

// Near the noise floor sync comes and goes, blocks are lost and some heavily corrected ones are
// wrong: what is given is rarer, and always the station's own, whole.
TEST(Rds, NoisyChannelsGiveOnlyTheStationsOwnTexts) {
    struct Case {
        int channel;
        const char* pi;
        const char* ps;
    };
    for (const Case& c : {Case{9700, "0x1234", "FAINT   "}, Case{9420, "0x5A01", "NOISY FM"}}) {
        sim::SimBoard board;
        const Read r = readFor(board, c.channel, 300);
        EXPECT_GT(r.reading.badBlocks, 0) << c.channel;
        EXPECT_EQ(valuesOf(r.json, "ps"), std::set<std::string>{c.ps}) << c.channel;
        EXPECT_EQ(valuesOf(r.json, "radiotext"), std::set<std::string>{"Signal strength varies"})
            << c.channel;
        EXPECT_EQ(valuesOf(r.json, "pi"), std::set<std::string>{c.pi}) << c.channel;
    }
}

// Whatever a station's texts hold, the live panel writes characters, never control sequences.
TEST(RdsPanel, AStationsTextsReachTheTerminalEscaped) {
    rds::Station st;
    st.ps = "\x1b[2J";
    st.radiotext =
        "Ring\x07 \xC2\x9B"
        "1m";
    for (const std::string& line : modes::rdsPanel(st, {}, 80)) {
        for (const char c : line) EXPECT_FALSE(c == '\x1b' || c == '\x07') << line;
        EXPECT_EQ(line.find("\xC2\x9B"), std::string::npos) << line;
    }
    EXPECT_NE(modes::rdsPanel(st, {}, 80)[0].find("\\x1B[2J"), std::string::npos);
}

// The faint station at the noise floor for a minute: read live, and from its hex capture, the
// RadioText is only ever the one it sends, whatever the chip corrected heavily and wrongly.
TEST(Rds, AFaintStationsTextIsOnlyEverTheOneItSends) {
    sim::SimBoard board;
    const Read r = readFor(board, 9700, 60);
    rds::Decoder live;
    rds::Decoder fromHex;
    std::set<std::string> texts;
    for (const rds::Group& g : r.groups) {
        live.decode(g);
        fromHex.decode(rds::parseHexLine(rds::hexLine(g)).group);
        texts.insert(live.station().radiotext);
        texts.insert(fromHex.station().radiotext);
    }
    texts.erase("");
    EXPECT_EQ(texts, std::set<std::string>{"Signal strength varies"});
}

// The bench's hex lines decode to what the groups themselves gave.
TEST(Rds, HexLinesCarryTheGroupsUnchanged) {
    sim::SimBoard board;
    const Read r = readFor(board, 9140, 5);
    rds::Decoder fromHex;
    std::vector<std::string> json;
    for (const rds::Group& g : r.groups) {
        const rds::HexLine h = rds::parseHexLine(rds::hexLine(g));
        ASSERT_EQ(h.kind, rds::HexLine::Kind::Group);
        json.push_back(fromHex.decode(h.group).text());
    }
    EXPECT_EQ(json, r.json);
    EXPECT_EQ(fromHex.station().ps, "BENCH FM");
}

}  // namespace
