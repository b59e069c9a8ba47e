/*
 * Checks the AM side of the window from both ends: readouts come from reply bytes queued on a fake
 * line, and button presses are judged by the frames they send. The pattern is to load the window,
 * fill the frequency box, queue a reply, click, and then compare field texts or the transcript. A
 * reply has to be queued before the click that reads it, since the fields are compared as soon as
 * the click returns. Where frames are compared, the line is cleared just before the click so that
 * earlier traffic does not count.
 */
#include "receiver/coil_formulas.h"
#include "window_fixture.h"

namespace {

using testing_support::Transactions;
using testing_support::WindowTest;

using AmPanelTest = WindowTest;

// The capacitor count 0x0164 is 356, shown as 7 + 356 * 0.095 = 40.82 pF. The inductance follows
// from resonance with that capacitance at the frequency in the reply, 0x03E8 = 1000 kHz.
TEST_F(AmPanelTest, TuneShowsFrequencySignalCapacitanceAndInductance) {
    loadWindow();
    type("Text4", "1000");
    // status, -, 1000 kHz, RSSI 44, SNR 20, capacitor 356
    line.queueReply({0x80, 0x00, 0x03, 0xE8, 0x2C, 0x14, 0x01, 0x64});
    click("Command5");
    EXPECT_EQ(text("Text4"), "1000");
    EXPECT_EQ(text("Text1"), " 44 dBuV");
    EXPECT_EQ(text("Text2"), " 20 dB SNR");
    EXPECT_EQ(text("Text5"), " 40.82 pF");
    EXPECT_EQ(text("Text6"), QString::fromUtf8(" 620.57 \xc2\xb5H"));
}

TEST_F(AmPanelTest, ReadoutEdgeValues) {
    loadWindow();
    struct Case {
        std::initializer_list<int> reply;
        const char* freq;
        const char* cap;
        const char* coil;
    };
    // The cases share one window, so their order matters: the two without a reading expect "0"
    // because the second case left 0 in the frequency box. Near the bottom of the range, count 1
    // gives a bound marked ">", while count 2 (7 + 2 * 0.095 = 7.19 pF) gives a plain value again.
    for (const Case& c : {
             Case{{0x80, 0, 0x02, 0x25, 0x2C, 0x14, 0x00, 0x00}, "549", " 7 pF", " 12006.68 µH"},
             Case{{0x80, 0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "0", " 7 pF", " 0 µH"},  // no /0
             // ERR in the status byte: no readings, and none shown as numbers; the frequency
             // box keeps the frequency it held. A status without CTS is no reply at all.
             Case{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "0", "ERR", "ERR"},
             Case{{0x00, 0, 0x03, 0xE8, 0x2C, 0x14, 0x01, 0x64},
                  "0",
                  "nicht bereit",
                  "nicht bereit"},
             // The capacitor at an end of its range: the inductance is only a bound. At 150 kHz
             // and 6143 (the top) the coil is smaller than this; at 3000 kHz and 1 larger.
             Case{{0x80, 0, 0x00, 0x96, 0x20, 0x08, 0x17, 0xFF},
                  "150",
                  " 590.585 pF",
                  "< 1906.34 µH"},
             Case{{0x80, 0, 0x0B, 0xB8, 0x20, 0x08, 0x00, 0x01}, "3000", " 7.095 pF", "> 396.7 µH"},
             Case{{0x80, 0, 0x0B, 0xB8, 0x20, 0x08, 0x00, 0x02}, "3000", " 7.19 pF", " 391.46 µH"},
         }) {
        line.queueReply(c.reply);
        click("Command7");
        EXPECT_EQ(text("Text4"), c.freq);
        EXPECT_EQ(text("Text5"), c.cap);
        // The micro sign takes two bytes in UTF-8, so the expected text has to be decoded as UTF-8
        // to compare as one character.
        EXPECT_EQ(text("Text6"), QString::fromUtf8(c.coil));
    }
    // The inductance is floored to 0.01 uH, never rounded up.
    EXPECT_DOUBLE_EQ(receiver::coilInductanceUh(1000, 40.82), 620.57);
    EXPECT_DOUBLE_EQ(receiver::coilInductanceUh(0, 40.82), 0);
}

TEST_F(AmPanelTest, StepsShowTheSignedNumberAndTuneWithoutWaiting) {
    loadWindow();
    struct Case {
        const char* start;
        const char* button;
        const char* shown;
        const char* frame;
    };
    // Results below zero keep their minus sign on screen, while the frame carries only the low
    // byte under a zero high byte: 5 - 9 = -4 goes out as 00 FC. A fraction stays in the box but
    // is rounded for the chip, so 0.5 + 1 shows 1.5 and sends 2. An empty box counts as 0, and the
    // leading space of a shown number must read back, as " 558" does.
    for (const Case& c : {
             Case{"549", "Command9", " 558", "W 22 40 00 02 2E 00"},
             Case{" 558", "Command9", " 567", "W 22 40 00 02 37 00"},
             Case{"5", "Command10", "-4", "W 22 40 00 00 FC 00"},
             Case{"1000", "Command11", " 1005", "W 22 40 00 03 ED 00"},
             Case{"1000", "Command12", " 995", "W 22 40 00 03 E3 00"},
             Case{"0.5", "Command13", " 1.5", "W 22 40 00 00 02 00"},
             Case{"", "Command14", "-1", "W 22 40 00 00 FF 00"},
         }) {
        type("Text4", QString::fromLatin1(c.start));
        line.clear();
        click(c.button);
        EXPECT_EQ(text("Text4"), c.shown) << c.start << " " << c.button;
        // Comparing the whole transcript with a single frame also proves that no status read
        // follows the tune.
        EXPECT_EQ(transcript(), Transactions{c.frame}) << c.start << " " << c.button;
    }
}

TEST_F(AmPanelTest, SeekSpacingFollowsTheBandOfTheTypedFrequency) {
    loadWindow();
    // The prefix stops in the middle of the last byte; the digit added in each case completes it,
    // so "9" makes 09.
    const std::string spacing = "W 22 12 00 34 02 00 0";
    struct Case {
        const char* freq;
        Transactions frames;
    };
    // Below 500 the spacing is written twice, 9 and then 1, and the later write is the one that
    // holds during the seek. 499.9 shows that the typed value is not rounded to 500 before the
    // comparison.
    for (const Case& c : {
             Case{"450", {spacing + "9", spacing + "1", "W 22 41 08"}},
             Case{"499.9", {spacing + "9", spacing + "1", "W 22 41 08"}},
             Case{"500", {spacing + "9", "W 22 41 08"}},
             Case{"1000", {spacing + "9", "W 22 41 08"}},
             Case{"2299", {spacing + "9", "W 22 41 08"}},
             Case{"2300", {"W 22 41 08"}},  // exactly 2300: the receiver keeps its spacing
             Case{"2301", {spacing + "5", "W 22 41 08"}},
             Case{"6000", {spacing + "5", "W 22 41 08"}},
         }) {
        type("Text4", QString::fromLatin1(c.freq));
        line.clear();
        click("Command15");
        EXPECT_EQ(transcript(), c.frames) << c.freq;
        EXPECT_EQ(text("Text4"), c.freq);  // "Suchen" reads nothing back
    }
}

// The box must take 0x041A = 1050 from the reply and not keep the typed 1000.
TEST_F(AmPanelTest, TwoSecondSeekShowsTheReadoutAfterwards) {
    loadWindow();
    type("Text4", "1000");
    line.queueReply({0x81, 0x00, 0x04, 0x1A, 0x30, 0x10, 0x01, 0x00});  // 1050 kHz
    click("Command6");
    EXPECT_EQ(text("Text4"), "1050");
    EXPECT_EQ(text("Text1"), " 48 dBuV");
}

// The first reply fills every field; the second is a shorter one whose bytes 2 and 3 are zero.
// Were it handled like a tune status, the frequency would turn to 0, so both the typed word and
// the stored 1000 have to survive.
TEST_F(AmPanelTest, RsqStatusChangesOnlyTheSignalFields) {
    loadWindow();
    line.queueReply({0x80, 0x00, 0x03, 0xE8, 0x2C, 0x14, 0x01, 0x64});
    click("Command7");
    type("Text4", "typed");
    line.clear();
    line.queueReply({0x80, 0x00, 0x00, 0x00, 0x21, 0x09});
    click("Command8");
    EXPECT_EQ(text("Text1"), " 33 dBuV");
    EXPECT_EQ(text("Text2"), " 9 dB SNR");
    EXPECT_EQ(text("Text4"), "typed");
    EXPECT_EQ(text("Text5"), " 40.82 pF");
    EXPECT_EQ(text("Text6"), QString::fromUtf8(" 620.57 \xc2\xb5H"));
    EXPECT_EQ(w->readings().Freq, 1000);
}

TEST_F(AmPanelTest, AmStartShows549) {
    loadWindow();
    // A value other than 549 is typed first, so the check cannot pass on text that was already
    // there.
    type("Text4", "1000");
    click("Command3");
    EXPECT_EQ(text("Text4"), "549");
}

}  // namespace
