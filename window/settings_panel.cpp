#include "window/settings_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <array>

#include "receiver/commands.h"
#include "window/number_text.h"

namespace window {
namespace {

using namespace receiver::si4735;

// AM channel filter bandwidth by HScroll2 position.
constexpr std::array<const char*, 5> kBandwidthLabels{"6 kHz", "4 kHz", "3 kHz", "2 kHz", "1 kHz"};

constexpr int kGpo1OutputEnable = 0x02;  // GPIO_CTL: GPO1 driven
constexpr int kGpo1High = 0x02;          // GPIO_SET: GPO1 high selects the MW coil
constexpr int kGpo1Low = 0x00;           // GPIO_SET: GPO1 low selects the KW coil

struct SliderProperty {
    int slider;
    int property;
    int label;           // 0: no label
    const char* suffix;  // after Show_Number of the position; nullptr: bandwidth table
};

constexpr std::array kSliders{
    SliderProperty{1, PROP_RX_VOLUME, 0, ""},
    SliderProperty{2, PROP_AM_CHANNEL_FILTER, 1, nullptr},
    SliderProperty{3, PROP_AM_SOFT_MUTE_SNR_THRESHOLD, 4, " dB/dB"},
    SliderProperty{4, PROP_AM_SEEK_SNR_THRESHOLD, 6, " dB"},
    SliderProperty{5, PROP_AM_SEEK_RSSI_THRESHOLD, 8, " dBµV"},
};

}  // namespace

SettingsPanel::SettingsPanel(Controls& controls, receiver::Receiver& rx, QObject* parent)
    : QObject(parent), c_(controls), rx_(rx) {
    for (const SliderProperty& s : kSliders) {
        // valueChanged fires once per completed change (tracking is off), by the user or the
        // program; setting the position it already has fires nothing.
        connect(c_.hscroll[s.slider], &QScrollBar::valueChanged, this, [this, s](int position) {
            rx_.Set_Property(s.property, position);  // the frame goes out before the label
            if (s.label == 0) return;
            const QString text =
                s.suffix
                    ? Show_Number(position) + QString::fromUtf8(s.suffix)
                    : QString::fromLatin1(kBandwidthLabels[static_cast<std::size_t>(position)]);
            c_.label[s.label]->setText(text);
        });
    }
    connect(c_.command[16], &QPushButton::clicked, this, [this] { rx_.PowerDown(); });
    connect(c_.command[20], &QPushButton::clicked, this, [this] {
        rx_.GPIO_CTL(kGpo1OutputEnable);
        rx_.GPIO_SET(kGpo1Low);
    });
    connect(c_.command[21], &QPushButton::clicked, this, [this] { rx_.GPIO_SET(kGpo1High); });
}

}  // namespace window
