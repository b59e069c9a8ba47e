// Bands and channels as a command line writes them, read once for every mode.
#include "receiver/channel_text.h"

#include <gtest/gtest.h>

namespace {

using receiver::Band;

// The table mixes both spellings of an FM channel, whole units of 10 kHz and MHz with a decimal
// point, and both cases of the band's name; 9140 and 91.4 must give the same channel.
TEST(ChannelText, ChannelsInEachBandsUnitsOrFmInMhz) {
    struct Case {
        const char* text;
        Band band;
        int channel;
    };
    // Below 81.7 MHz a MHz value times 100 falls short of the whole number in binary
    // (76.1 * 100 = 7609.999...): it must round, not truncate. Japan's band starts at 76 MHz,
    // OIRT's at 65.8.
    const Case cases[] = {
        {"AM:1000", Band::Am, 1000},  {"am:149", Band::Am, 149},     {"FM:9140", Band::Fm, 9140},
        {"FM:91.4", Band::Fm, 9140},  {"fm:76.1", Band::Fm, 7610},   {"FM:65.8", Band::Fm, 6580},
        {"FM:73.99", Band::Fm, 7399}, {"FM:108.0", Band::Fm, 10800}, {"FM:64.0", Band::Fm, 6400},
    };
    for (const Case& c : cases) {
        const receiver::ParsedChannel p = receiver::parseChannel(c.text);
        // ASSERT rather than EXPECT, since the next lines dereference the optional.
        ASSERT_TRUE(p.channel) << c.text << ": " << p.error;
        EXPECT_EQ(p.channel->band, c.band) << c.text;
        EXPECT_EQ(p.channel->channel, c.channel) << c.text;
    }
    // Every 10 kHz step of the FM range, both ends included, so that no single value can round to
    // its neighbour.
    for (int tenKhz = 6400; tenKhz <= 10800; ++tenKhz) {
        // The two decimals are written digit by digit to keep a leading zero: 6405 becomes
        // "64.05", where to_string(5) alone would give "64.5", which is 6450.
        const std::string mhz = std::to_string(tenKhz / 100) + "." +
                                std::to_string(tenKhz % 100 / 10) + std::to_string(tenKhz % 10);
        ASSERT_EQ(receiver::channelNumber(mhz, true), tenKhz) << mhz;
    }
}

TEST(ChannelText, WhatIsWrongIsSaidInOneLine) {
    struct Case {
        const char* text;
        const char* says;
    };
    // `says` need only occur somewhere in the error, so several rows share the fragment "whole
    // numbers".
    const Case cases[] = {
        {"XM:100", "unknown band 'XM': FM or AM"},
        {"AM1000", "a channel is BAND:FREQ, e.g. AM:1100, FM:9140 or FM:91.4"},
        {"FM:88.125", "or FM in MHz with a decimal point to 0.01 MHz"},
        {"AM:10.5", "whole numbers"},
        {"AM:", "whole numbers"},
        {"FM:200", "FM channels lie from 6400 to 10800 (x 10 kHz), 64.00 to 108.00 MHz"},
        {"AM:100", "AM channels lie from 149 to 23000 (kHz)"},
        {"FM:1e3", "whole numbers"},
        {"FM:nan", "whole numbers"},
    };
    for (const Case& c : cases) {
        const receiver::ParsedChannel p = receiver::parseChannel(c.text);
        EXPECT_FALSE(p.channel) << c.text;
        EXPECT_NE(p.error.find(c.says), std::string::npos) << c.text << ": " << p.error;
    }
    // The second argument names the thing being parsed and opens the message in place of "a
    // channel".
    EXPECT_NE(
        receiver::parseChannel("AM", "a channel to watch").error.find("a channel to watch is"),
        std::string::npos);
    std::string error;
    EXPECT_EQ(receiver::bandNamed("fm", error), Band::Fm);
    EXPECT_FALSE(receiver::bandNamed("LW", error));
    EXPECT_EQ(error, "unknown band 'LW': FM or AM");
}

}  // namespace
