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
    for (const Case& c :
         {Case{"8800", "W 22 20 00 22 60 00"},
          Case{"88.5", "W 22 20 00 00 58 00"},  // rounds half to even: 88
          Case{" 8800 kHz", "W 22 20 00 22 60 00"}, Case{"UKW", "W 22 20 00 00 00 00"},
          Case{"1E400", "W 22 20 00 00 00 00"}}) {
        type("Text3", QString::fromLatin1(c.typed));
        line.clear();
        click("Command2");
        EXPECT_EQ(bus(), Transactions{c.frame}) << c.typed;
        EXPECT_EQ(text("Text3"), c.typed);
        EXPECT_TRUE(handlerWaits().empty()) << "no wait after tuning";
    }
}

TEST_F(FmPanelTest, SeekWaitsASecondThenShowsTheReportedFrequencyWithoutBlank) {
    loadWindow();
    line.queueReply({0x81, 0x00, 0x22, 0x60, 0x30, 0x12, 0x00, 0x2A});
    click("Command4");
    EXPECT_EQ(bus(), (Transactions{"W 22 21 08", "W 22 22 03", "R 23 AAAAAAAN"}));
    EXPECT_EQ(handlerWaits(), std::vector<double>{1000});
    EXPECT_EQ(text("Text3"), "8800");
    EXPECT_EQ(w->readings().AntCap, 0x2A);
}

TEST_F(FmPanelTest, FmStartMovesTheVolumeSliderOnlyWhenItStoodElsewhere) {
    loadWindow();
    find<QScrollBar>("HScroll1")->setValue(20);
    type("Text3", "9000");
    line.clear();
    click("Command1");
    EXPECT_EQ(bus(),
              (Transactions{"W 22 01 10 05", "W 22 12 00 40 00 00 3F", "W 22 20 00 22 60 00"}));
    EXPECT_EQ(find<QScrollBar>("HScroll1")->value(), 63);
    EXPECT_EQ(text("Text3"), "8800");
    EXPECT_EQ(line.calls.front(), LineCall{LineCall::TimeInit});

    line.clear();
    click("Command1");
    EXPECT_EQ(bus(), (Transactions{"W 22 01 10 05", "W 22 20 00 22 60 00"}));
}

}  // namespace
