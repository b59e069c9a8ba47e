/*
 * Compares the loaded window with a table of its controls written out by hand. The main test looks
 * up each row by object name, checks text or slider settings according to the row's kind, then
 * checks place, font and visibility for all kinds alike. A count by name pattern then catches
 * controls the table lacks. Positions are in twips and go through the window's own conversion at
 * the screen's logical dpi, so a separate test pins that conversion to fixed numbers.
 */
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

#include "window/controls.h"
#include "window_fixture.h"

namespace {

using testing_support::WindowTest;
using LayoutTest = WindowTest;

// The window as it must look, written out here on its own rather than taken from the window's
// table: a typo on either side fails. Twips; sliders with their range 0..maximum and start value.
struct Expected {
    // Object name, the key by which the widget is found; it must match the pattern of the final
    // count.
    const char* name;
    // Chooses the checks: "Slider" leads to the scroll bar checks, the other kinds to a comparison
    // of their text.
    const char* kind;
    // Not compared for sliders, whose rows leave it empty.
    const char* caption;  // UTF-8
    // Relative to the parent widget: HScroll1 stands at 1680, 240 inside Frame1, not in the
    // window.
    int left;
    int top;
    int width;
    int height;
    int maximum;  // sliders only, else -1
    int value;
    bool largeFont;  // 13.5 pt instead of 8.25 pt
};

// clang-format off
const Expected kControls[] = {
    {"Command1", "Button", "FM", 240, 120, 1935, 495, -1, -1, false},
    {"Command16", "Button", "Power Down", 6120, 120, 1935, 495, -1, -1, false},
    {"Text3", "Text", "8800", 240, 840, 1215, 495, -1, -1, true},
    {"Command2", "Button", "/100 MHz", 1800, 840, 1095, 495, -1, -1, false},
    {"Command4", "Button", "Suchen max 1 s", 3480, 840, 2055, 495, -1, -1, false},
    {"Frame1", "Frame", "Lautstärke", 240, 1560, 7815, 735, -1, -1, false},
    {"HScroll1", "Slider", "", 1680, 240, 5175, 255, 63, 63, false},
    {"Command3", "Button", "AM", 240, 2520, 1935, 495, -1, -1, false},
    {"Label2", "Label", "b", 2640, 2640, 255, 255, -1, -1, false},
    {"HScroll2", "Slider", "", 2880, 2520, 1335, 375, 4, 3, false},
    {"Label1", "Label", "2 kHz", 4440, 2640, 735, 255, -1, -1, false},
    {"Label3", "Label", "Mute", 5280, 2640, 735, 255, -1, -1, false},
    {"HScroll3", "Slider", "", 5880, 2520, 1335, 375, 63, 16, false},
    {"Label4", "Label", "16 db/db", 7320, 2640, 1095, 255, -1, -1, false},
    {"Text4", "Text", "549", 240, 3240, 1215, 495, -1, -1, true},
    {"Command5", "Button", " kHz", 1560, 3240, 855, 495, -1, -1, false},
    {"Command7", "Button", "AM Tune Status", 2760, 3240, 1575, 495, -1, -1, false},
    {"Text5", "Text", "Text5", 4680, 3240, 1215, 495, -1, -1, false},
    {"Text6", "Text", "Text6", 6120, 3240, 1335, 495, -1, -1, false},
    {"Command9", "Button", "+9 kHz", 240, 3960, 855, 495, -1, -1, false},
    {"Command10", "Button", "-9 kHz", 1200, 3960, 855, 495, -1, -1, false},
    {"Command11", "Button", "+5 kHz", 2160, 3960, 855, 495, -1, -1, false},
    {"Command12", "Button", "-5 kHz", 3120, 3960, 855, 495, -1, -1, false},
    {"Command13", "Button", "+1 kHz", 4080, 3960, 855, 495, -1, -1, false},
    {"Command14", "Button", "-1 kHz", 5040, 3960, 855, 495, -1, -1, false},
    {"Command20", "Button", "KW", 6240, 3960, 855, 495, -1, -1, false},
    {"Command21", "Button", "MW", 7200, 3960, 855, 495, -1, -1, false},
    {"Command15", "Button", "Suchen", 240, 4680, 1935, 495, -1, -1, false},
    {"Label7", "Label", "RSSI", 2400, 4800, 615, 255, -1, -1, false},
    {"HScroll5", "Slider", "", 3120, 4680, 1215, 375, 63, 25, false},
    {"Label8", "Label", "25 dBµV", 4440, 4800, 975, 255, -1, -1, false},
    {"Label5", "Label", "SNR", 5400, 4800, 495, 255, -1, -1, false},
    {"HScroll4", "Slider", "", 6000, 4680, 1455, 375, 63, 5, false},
    {"Label6", "Label", "5 dB", 7560, 4800, 615, 255, -1, -1, false},
    {"Command6", "Button", "Suchen  max. 2 s", 240, 5400, 1935, 495, -1, -1, false},
    {"Command8", "Button", "RSQ Status", 2880, 5400, 1575, 495, -1, -1, false},
    {"Text1", "Text", "Text1", 4800, 5400, 1215, 495, -1, -1, false},
    {"Text2", "Text", "Text2", 6240, 5400, 1335, 495, -1, -1, false},
    {"Option1", "Option", "COM1", 120, 6240, 1095, 255, -1, -1, false},
    {"Option2", "Option", "COM2", 1320, 6240, 1095, 255, -1, -1, false},
    {"Option3", "Option", "COM3", 2520, 6240, 1095, 255, -1, -1, false},
    {"Option4", "Option", "COM4", 3720, 6240, 1095, 255, -1, -1, false},
};
// clang-format on

QString shownText(QWidget* c, const QString& kind) {
    // The kind in a row has to fit the widget's class, because the result of the cast is used
    // directly.
    if (kind == "Button") return qobject_cast<QPushButton*>(c)->text();
    if (kind == "Text") return qobject_cast<QLineEdit*>(c)->text();
    if (kind == "Label") return qobject_cast<QLabel*>(c)->text();
    if (kind == "Option") return qobject_cast<QRadioButton*>(c)->text();
    // A group box keeps its caption as a title and has no text().
    if (kind == "Frame") return qobject_cast<QGroupBox*>(c)->title();
    // A kind not listed above yields an empty string, which fails against the row's caption.
    return {};
}

TEST_F(LayoutTest, EveryControlIsThereAsWrittenOut) {
    loadWindow();
    EXPECT_EQ(w->objectName(), "I2C");
    EXPECT_EQ(w->windowTitle(), "Kelvaro, 32 kHz, MW/KW");
    // Horizontal and vertical dpi can differ, so each axis converts with its own.
    const auto px = [this](int twips) { return window::twipsToPixels(twips, w->logicalDpiX()); };
    const auto py = [this](int twips) { return window::twipsToPixels(twips, w->logicalDpiY()); };
    EXPECT_EQ(w->size(), QSize(px(8385), py(6825)));
    for (const Expected& e : kControls) {
        QWidget* c = find<QWidget>(e.name);
        // Ends the test here, since the checks below use the pointer.
        ASSERT_NE(c, nullptr);
        const QString kind = QString::fromLatin1(e.kind);
        if (kind == "Slider") {
            auto* s = qobject_cast<QScrollBar*>(c);
            ASSERT_NE(s, nullptr) << e.name;
            EXPECT_EQ(s->orientation(), Qt::Horizontal) << e.name;
            EXPECT_EQ(s->minimum(), 0) << e.name;
            EXPECT_EQ(s->maximum(), e.maximum) << e.name;
            EXPECT_EQ(s->value(), e.value) << e.name;
            // Without tracking, dragging the slider reports its value only on release, not at each
            // step on the way.
            EXPECT_FALSE(s->hasTracking()) << e.name;
            EXPECT_EQ(s->singleStep(), 1) << e.name;
            EXPECT_EQ(s->pageStep(), 1) << e.name;
        } else {
            EXPECT_EQ(shownText(c, kind), QString::fromUtf8(e.caption)) << e.name;
        }
        // Left, top, width and height are each converted on their own. At 96 dpi Command1 is at
        // 16, 8 and measures 129 by 33 pixels.
        EXPECT_EQ(c->geometry(), QRect(px(e.left), py(e.top), px(e.width), py(e.height))) << e.name;
        EXPECT_TRUE(c->font().bold()) << e.name;
        EXPECT_DOUBLE_EQ(c->font().pointSizeF(), e.largeFont ? 13.5 : 8.25) << e.name;
        // True only if the parents are shown too, so loading must also have shown the window.
        EXPECT_TRUE(c->isVisible()) << e.name;
    }
    // And nothing besides them.
    const QRegularExpression controlName(
        QStringLiteral("^(Command|Text|HScroll|Label|Option|Frame)\\d+$"));
    // The search covers nested children, so HScroll1 inside Frame1 counts. The anchored pattern
    // leaves out widgets named otherwise, such as Qt's internal ones.
    EXPECT_EQ(w->findChildren<QWidget*>(controlName).size(), std::ssize(kControls));
    // The row's coordinates for HScroll1 hold only with this parent.
    EXPECT_EQ(find<QScrollBar>("HScroll1")->parentWidget(), find<QGroupBox>("Frame1"));
    // Asking the group also proves that the option belongs to one and that it is the one selected
    // after loading.
    EXPECT_EQ(find<QRadioButton>("Option2")->group()->checkedButton(),
              find<QRadioButton>("Option2"));
}

TEST_F(LayoutTest, TwipsBecomePixelsAtTheLogicalDpi) {
    // 15 twips per pixel at 96 dpi, 10 at 144.
    EXPECT_EQ(window::twipsToPixels(8385, 96), 559);
    EXPECT_EQ(window::twipsToPixels(495, 96), 33);
    // 495 * 144 / 1440 is 49.5, so this case fails if the conversion cuts off the fraction instead
    // of rounding.
    EXPECT_EQ(window::twipsToPixels(495, 144), 50);
}

}  // namespace
