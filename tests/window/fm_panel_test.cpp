/*
 * Works the FM controls of a loaded window and checks both ends: the frames the line recorded and
 * what the controls show afterwards. A reply has to be queued before the click that reads it.
 */
#include "window_fixture.h"

namespace {

using testing_support::LineCall;
using testing_support::Transactions;
using testing_support::WindowTest;

using FmPanelTest = WindowTest;

TEST_F(FmPanelTest, TuneSendsTheFieldsNumberAndLeavesTheTextAlone) {
    loadWindow();
    struct Case {
        const char* typed;
        const char* frame;
    };
    // 8800 is 0x2260, sent high byte first as 22 60. Text with no leading number sends 0, and so
    // does 1E400.
    for (const Case& c :
         {Case{"8800", "W 22 20 00 22 60 00"},
          Case{"88.5", "W 22 20 00 00 58 00"},  // rounds half to even: 88
          Case{" 8800 kHz", "W 22 20 00 22 60 00"}, Case{"UKW", "W 22 20 00 00 00 00"},
          Case{"1E400", "W 22 20 00 00 00 00"}}) {
        type("Text3", QString::fromLatin1(c.typed));
        line.clear();
        click("Command2");
        EXPECT_EQ(transcript(), Transactions{c.frame}) << c.typed;  // and no wait
        EXPECT_EQ(text("Text3"), c.typed);
    }
}

TEST_F(FmPanelTest, SeekShowsTheReportedFrequencyWithoutBlank) {
    loadWindow();
    // Bytes 0x22 0x60 give the 8800 shown, the last byte the AntCap.
    line.queueReply({0x81, 0x00, 0x22, 0x60, 0x30, 0x12, 0x00, 0x2A});
    click("Command4");
    EXPECT_EQ(text("Text3"), "8800");
    EXPECT_EQ(w->readings().AntCap, 0x2A);
}

TEST_F(FmPanelTest, FmStartMovesTheVolumeSliderAndShows8800) {
    loadWindow();
    find<QScrollBar>("HScroll1")->setValue(20);
    type("Text3", "9000");
    click("Command1");
    EXPECT_EQ(find<QScrollBar>("HScroll1")->value(), 63);
    EXPECT_EQ(text("Text3"), "8800");
}

}  // namespace
