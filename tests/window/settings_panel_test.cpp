/*
 * Moves the settings sliders of a loaded window and compares the frames on the recorded line with
 * the label texts. Between them the tests cover the order of frame and label, the captions before
 * any move, and which slider gestures send a frame.
 */
#include "window_fixture.h"

namespace {

using testing_support::LineCall;
using testing_support::Transactions;
using testing_support::WindowTest;

using SettingsPanelTest = WindowTest;

TEST_F(SettingsPanelTest, EachSliderWritesItsPropertyBeforeItsLabelChanges) {
    loadWindow();
    struct Case {
        const char* slider;
        int position;
        const char* frame;
        const char* label;  // nullptr: none
        const char* shown;
    };
    // All cases share one window, so each position must differ from where its slider stands, or Qt
    // signals no change and no frame goes out. The position ends the frame in hex: 17 gives 11, 63
    // gives 3F.
    for (const Case& c : {
             Case{"HScroll1", 0, "W 22 12 00 40 00 00 00", nullptr, nullptr},
             Case{"HScroll2", 0, "W 22 12 00 31 02 00 00", "Label1", "6 kHz"},
             Case{"HScroll2", 1, "W 22 12 00 31 02 00 01", "Label1", "4 kHz"},
             Case{"HScroll2", 4, "W 22 12 00 31 02 00 04", "Label1", "1 kHz"},
             Case{"HScroll3", 17, "W 22 12 00 33 03 00 11", "Label4", " 17 dB/dB"},
             Case{"HScroll4", 63, "W 22 12 00 34 03 00 3F", "Label6", " 63 dB"},
             Case{"HScroll5", 0, "W 22 12 00 34 04 00 00", "Label8", " 0 dBµV"},
         }) {
        QStringList labelsDuringBus;
        const QString before = c.label ? text(c.label) : QString();
        // Samples the label at each line call; the check below needs every sample to equal the old
        // text.
        line.onCall = [&](const LineCall&) {
            if (c.label) labelsDuringBus.append(text(c.label));
        };
        line.clear();
        find<QScrollBar>(c.slider)->setValue(c.position);
        // The hook refers to locals of this pass, so it must go before they do.
        line.onCall = nullptr;
        EXPECT_EQ(bus(), Transactions{c.frame}) << c.slider;
        if (c.label) {
            EXPECT_EQ(text(c.label), QString::fromUtf8(c.shown)) << c.slider;
            EXPECT_EQ(labelsDuringBus.count(before), labelsDuringBus.size()) << "label changed "
                                                                                "before the frame";
        }
    }
}

TEST_F(SettingsPanelTest, LabelsKeepTheirCaptionsUntilTheFirstMoveAndSameValueSendsNothing) {
    loadWindow();
    EXPECT_EQ(text("Label4"), "16 db/db");
    EXPECT_EQ(text("Label6"), "5 dB");
    EXPECT_EQ(text("Label8"), QString::fromUtf8("25 dBµV"));
    EXPECT_EQ(text("Label1"), "2 kHz");
    find<QScrollBar>("HScroll3")->setValue(16);  // where it already stands: no change
    EXPECT_TRUE(bus().empty());
    EXPECT_EQ(text("Label4"), "16 db/db");
}

TEST_F(SettingsPanelTest, ADragIsReportedOnceWhenReleasedAndClicksStepByOne) {
    loadWindow();
    auto* slider = find<QScrollBar>("HScroll3");
    slider->setSliderDown(true);
    // Moves the thumb only: with tracking off, the value waits for the release, which sends just
    // the last position, 40 (hex 28).
    for (int p : {20, 30, 40}) slider->setSliderPosition(p);
    EXPECT_TRUE(bus().empty()) << "no frame while the thumb is dragged";
    slider->setSliderDown(false);
    EXPECT_EQ(bus(), Transactions{"W 22 12 00 33 03 00 28"});
    EXPECT_EQ(text("Label4"), " 40 dB/dB");

    line.clear();
    // From 40 up to 41 (29), then back to 40 (28), so the page step must be 1 too.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // arrow
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);    // trough
    EXPECT_EQ(bus(), (Transactions{"W 22 12 00 33 03 00 29", "W 22 12 00 33 03 00 28"}));
}

}  // namespace
