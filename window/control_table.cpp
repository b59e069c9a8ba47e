#include "window/control_table.h"

#include <array>

namespace window {
namespace {

using K = ControlKind;

// In the order the controls take the keyboard focus.
constexpr std::array kControls{
    ControlSpec{"Command1", K::Button, "FM", 240, 120, 1935, 495},
    ControlSpec{"Command16", K::Button, "Power Down", 6120, 120, 1935, 495},
    ControlSpec{"Text3", K::Text, "8800", 240, 840, 1215, 495, 0, 0, true},
    ControlSpec{"Command2", K::Button, "/100 MHz", 1800, 840, 1095, 495},
    ControlSpec{"Command4", K::Button, "Suchen max 1 s", 3480, 840, 2055, 495},
    ControlSpec{"Frame1", K::Frame, "Lautstärke", 240, 1560, 7815, 735},
    ControlSpec{"HScroll1", K::Slider, "", 1680, 240, 5175, 255, 63, 63, false, "Frame1"},
    ControlSpec{"Command3", K::Button, "AM", 240, 2520, 1935, 495},
    ControlSpec{"Label2", K::Label, "b", 2640, 2640, 255, 255},
    ControlSpec{"HScroll2", K::Slider, "", 2880, 2520, 1335, 375, 4, 3},
    ControlSpec{"Label1", K::Label, "2 kHz", 4440, 2640, 735, 255},
    ControlSpec{"Label3", K::Label, "Mute", 5280, 2640, 735, 255},
    ControlSpec{"HScroll3", K::Slider, "", 5880, 2520, 1335, 375, 63, 16},
    ControlSpec{"Label4", K::Label, "16 db/db", 7320, 2640, 1095, 255},
    ControlSpec{"Text4", K::Text, "549", 240, 3240, 1215, 495, 0, 0, true},
    ControlSpec{"Command5", K::Button, " kHz", 1560, 3240, 855, 495},
    ControlSpec{"Command7", K::Button, "AM Tune Status", 2760, 3240, 1575, 495},
    ControlSpec{"Text5", K::Text, "Text5", 4680, 3240, 1215, 495},
    ControlSpec{"Text6", K::Text, "Text6", 6120, 3240, 1335, 495},
    ControlSpec{"Command9", K::Button, "+9 kHz", 240, 3960, 855, 495},
    ControlSpec{"Command10", K::Button, "-9 kHz", 1200, 3960, 855, 495},
    ControlSpec{"Command11", K::Button, "+5 kHz", 2160, 3960, 855, 495},
    ControlSpec{"Command12", K::Button, "-5 kHz", 3120, 3960, 855, 495},
    ControlSpec{"Command13", K::Button, "+1 kHz", 4080, 3960, 855, 495},
    ControlSpec{"Command14", K::Button, "-1 kHz", 5040, 3960, 855, 495},
    ControlSpec{"Command20", K::Button, "KW", 6240, 3960, 855, 495},
    ControlSpec{"Command21", K::Button, "MW", 7200, 3960, 855, 495},
    ControlSpec{"Command15", K::Button, "Suchen", 240, 4680, 1935, 495},
    ControlSpec{"Label7", K::Label, "RSSI", 2400, 4800, 615, 255},
    ControlSpec{"HScroll5", K::Slider, "", 3120, 4680, 1215, 375, 63, 25},
    ControlSpec{"Label8", K::Label, "25 dBµV", 4440, 4800, 975, 255},
    ControlSpec{"Label5", K::Label, "SNR", 5400, 4800, 495, 255},
    ControlSpec{"HScroll4", K::Slider, "", 6000, 4680, 1455, 375, 63, 5},
    ControlSpec{"Label6", K::Label, "5 dB", 7560, 4800, 615, 255},
    ControlSpec{"Command6", K::Button, "Suchen  max. 2 s", 240, 5400, 1935, 495},
    ControlSpec{"Command8", K::Button, "RSQ Status", 2880, 5400, 1575, 495},
    ControlSpec{"Text1", K::Text, "Text1", 4800, 5400, 1215, 495},
    ControlSpec{"Text2", K::Text, "Text2", 6240, 5400, 1335, 495},
    ControlSpec{"Option1", K::Option, "COM1", 120, 6240, 1095, 255},
    ControlSpec{"Option2", K::Option, "COM2", 1320, 6240, 1095, 255},
    ControlSpec{"Option3", K::Option, "COM3", 2520, 6240, 1095, 255},
    ControlSpec{"Option4", K::Option, "COM4", 3720, 6240, 1095, 255},
};

}  // namespace

std::span<const ControlSpec> controlTable() {
    return kControls;
}

}  // namespace window
