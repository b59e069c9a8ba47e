#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>

#include "window/control_table.h"
#include "window/controls.h"
#include "window_fixture.h"

namespace {

using testing_support::WindowTest;
using LayoutTest = WindowTest;

TEST_F(LayoutTest, EveryControlIsThereWithItsKindCaptionAndFont) {
    loadWindow();
    EXPECT_EQ(w->objectName(), "I2C");
    EXPECT_EQ(w->windowTitle(), "Kelvaro, 32 kHz, MW/KW");
    int count = 0;
    for (const window::ControlSpec& entry : window::controlTable()) {
        QWidget* c = find<QWidget>(entry.name);
        ASSERT_NE(c, nullptr);
        ++count;
        const QString caption = QString::fromUtf8(entry.text);
        switch (entry.kind) {
            case window::ControlKind::Button:
                EXPECT_EQ(qobject_cast<QPushButton*>(c)->text(), caption) << entry.name;
                break;
            case window::ControlKind::Text:
                EXPECT_EQ(qobject_cast<QLineEdit*>(c)->text(), caption) << entry.name;
                break;
            case window::ControlKind::Label:
                EXPECT_EQ(qobject_cast<QLabel*>(c)->text(), caption) << entry.name;
                break;
            case window::ControlKind::Option:
                EXPECT_EQ(qobject_cast<QRadioButton*>(c)->text(), caption) << entry.name;
                break;
            case window::ControlKind::Frame:
                EXPECT_EQ(qobject_cast<QGroupBox*>(c)->title(), caption) << entry.name;
                break;
            case window::ControlKind::Slider: {
                auto* s = qobject_cast<QScrollBar*>(c);
                ASSERT_NE(s, nullptr) << entry.name;
                EXPECT_EQ(s->orientation(), Qt::Horizontal);
                EXPECT_EQ(s->minimum(), 0);
                EXPECT_FALSE(s->hasTracking()) << entry.name;
                EXPECT_EQ(s->singleStep(), 1);
                EXPECT_EQ(s->pageStep(), 1);
                break;
            }
        }
        EXPECT_TRUE(c->font().bold()) << entry.name;
        EXPECT_DOUBLE_EQ(c->font().pointSizeF(), entry.largeFont ? 13.5 : 8.25) << entry.name;
        EXPECT_TRUE(c->isVisible()) << entry.name;
    }
    EXPECT_EQ(count, 42);
    EXPECT_EQ(find<QGroupBox>("Frame1")->title(), QString::fromUtf8("Lautst\xc3\xa4rke"));
    EXPECT_EQ(text("Label8"), QString::fromUtf8("25 dB\xc2\xb5V"));
}

TEST_F(LayoutTest, SlidersStartAtTheirPositionsAndRanges) {
    loadWindow();
    struct Case {
        const char* name;
        int maximum;
        int value;
    };
    for (const Case& c :
         {Case{"HScroll1", 63, 63}, Case{"HScroll2", 4, 3}, Case{"HScroll3", 63, 16},
          Case{"HScroll4", 63, 5}, Case{"HScroll5", 63, 25}}) {
        EXPECT_EQ(find<QScrollBar>(c.name)->maximum(), c.maximum) << c.name;
        EXPECT_EQ(find<QScrollBar>(c.name)->value(), c.value) << c.name;
    }
    EXPECT_EQ(find<QScrollBar>("HScroll1")->parentWidget(), find<QGroupBox>("Frame1"));
    EXPECT_EQ(find<QRadioButton>("Option2")->group()->checkedButton(),
              find<QRadioButton>("Option2"));
}

TEST_F(LayoutTest, TwipsBecomePixelsAtTheLogicalDpi) {
    loadWindow();
    const int dpi = w->logicalDpiX();
    const auto px = [dpi](int twips) { return window::twipsToPixels(twips, dpi); };
    EXPECT_EQ(w->size(), QSize(px(8385), window::twipsToPixels(6825, w->logicalDpiY())));
    EXPECT_EQ(find<QWidget>("Command6")->geometry(), QRect(px(240), px(5400), px(1935), px(495)));
    EXPECT_EQ(find<QWidget>("HScroll1")->geometry(), QRect(px(1680), px(240), px(5175), px(255)));
    EXPECT_EQ(find<QWidget>("Option4")->geometry(), QRect(px(3720), px(6240), px(1095), px(255)));
    // 15 twips per pixel at 96 dpi, 10 at 144.
    EXPECT_EQ(window::twipsToPixels(8385, 96), 559);
    EXPECT_EQ(window::twipsToPixels(495, 96), 33);
    EXPECT_EQ(window::twipsToPixels(495, 144), 50);
}

}  // namespace
