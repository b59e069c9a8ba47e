/*
 * Holds the window's layout as constant data: one entry per control with its name, number, kind,
 * caption, place and, for sliders, range and start value. buildControls walks the table once from
 * front to back and files each widget, frames aside, under its number in the Controls array of its
 * kind. The order of the entries counts twice: Qt's default tab order follows the order of
 * creation, and a frame has to stand before the controls that name it as parent, as Frame1 does
 * before HScroll1. Captions are UTF-8, as "Lautstärke" and "25 dBµV" need.
 */
#include "window/control_table.h"

#include <array>

namespace window {
namespace {

using K = ControlKind;

// In the order the controls take the keyboard focus.
// clang-format off
constexpr std::array<ControlSpec, 42> kControls{{
    {.name = "Command1", .number = 1, .kind = K::Button, .text = "FM",
     .left = 240, .top = 120, .width = 1935, .height = 495},
    {.name = "Command16", .number = 16, .kind = K::Button, .text = "Power Down",
     .left = 6120, .top = 120, .width = 1935, .height = 495},
    {.name = "Text3", .number = 3, .kind = K::Text, .text = "8800",
     .left = 240, .top = 840, .width = 1215, .height = 495, .largeFont = true},
    {.name = "Command2", .number = 2, .kind = K::Button, .text = "/100 MHz",
     .left = 1800, .top = 840, .width = 1095, .height = 495},
    {.name = "Command4", .number = 4, .kind = K::Button, .text = "Suchen max 1 s",
     .left = 3480, .top = 840, .width = 2055, .height = 495},
    {.name = "Frame1", .number = 1, .kind = K::Frame, .text = "Lautstärke",
     .left = 240, .top = 1560, .width = 7815, .height = 735},
    {.name = "HScroll1", .number = 1, .kind = K::Slider, .text = "",
     .left = 1680, .top = 240, .width = 5175, .height = 255, .maximum = 63, .value = 63, .parent = "Frame1"},
    {.name = "Command3", .number = 3, .kind = K::Button, .text = "AM",
     .left = 240, .top = 2520, .width = 1935, .height = 495},
    {.name = "Label2", .number = 2, .kind = K::Label, .text = "b",
     .left = 2640, .top = 2640, .width = 255, .height = 255},
    {.name = "HScroll2", .number = 2, .kind = K::Slider, .text = "",
     .left = 2880, .top = 2520, .width = 1335, .height = 375, .maximum = 4, .value = 3},
    {.name = "Label1", .number = 1, .kind = K::Label, .text = "2 kHz",
     .left = 4440, .top = 2640, .width = 735, .height = 255},
    {.name = "Label3", .number = 3, .kind = K::Label, .text = "Mute",
     .left = 5280, .top = 2640, .width = 735, .height = 255},
    {.name = "HScroll3", .number = 3, .kind = K::Slider, .text = "",
     .left = 5880, .top = 2520, .width = 1335, .height = 375, .maximum = 63, .value = 16},
    {.name = "Label4", .number = 4, .kind = K::Label, .text = "16 db/db",
     .left = 7320, .top = 2640, .width = 1095, .height = 255},
    {.name = "Text4", .number = 4, .kind = K::Text, .text = "549",
     .left = 240, .top = 3240, .width = 1215, .height = 495, .largeFont = true},
    {.name = "Command5", .number = 5, .kind = K::Button, .text = " kHz",
     .left = 1560, .top = 3240, .width = 855, .height = 495},
    {.name = "Command7", .number = 7, .kind = K::Button, .text = "AM Tune Status",
     .left = 2760, .top = 3240, .width = 1575, .height = 495},
    {.name = "Text5", .number = 5, .kind = K::Text, .text = "Text5",
     .left = 4680, .top = 3240, .width = 1215, .height = 495},
    {.name = "Text6", .number = 6, .kind = K::Text, .text = "Text6",
     .left = 6120, .top = 3240, .width = 1335, .height = 495},
    {.name = "Command9", .number = 9, .kind = K::Button, .text = "+9 kHz",
     .left = 240, .top = 3960, .width = 855, .height = 495},
    {.name = "Command10", .number = 10, .kind = K::Button, .text = "-9 kHz",
     .left = 1200, .top = 3960, .width = 855, .height = 495},
    {.name = "Command11", .number = 11, .kind = K::Button, .text = "+5 kHz",
     .left = 2160, .top = 3960, .width = 855, .height = 495},
    {.name = "Command12", .number = 12, .kind = K::Button, .text = "-5 kHz",
     .left = 3120, .top = 3960, .width = 855, .height = 495},
    {.name = "Command13", .number = 13, .kind = K::Button, .text = "+1 kHz",
     .left = 4080, .top = 3960, .width = 855, .height = 495},
    {.name = "Command14", .number = 14, .kind = K::Button, .text = "-1 kHz",
     .left = 5040, .top = 3960, .width = 855, .height = 495},
    {.name = "Command20", .number = 20, .kind = K::Button, .text = "KW",
     .left = 6240, .top = 3960, .width = 855, .height = 495},
    {.name = "Command21", .number = 21, .kind = K::Button, .text = "MW",
     .left = 7200, .top = 3960, .width = 855, .height = 495},
    {.name = "Command15", .number = 15, .kind = K::Button, .text = "Suchen",
     .left = 240, .top = 4680, .width = 1935, .height = 495},
    {.name = "Label7", .number = 7, .kind = K::Label, .text = "RSSI",
     .left = 2400, .top = 4800, .width = 615, .height = 255},
    {.name = "HScroll5", .number = 5, .kind = K::Slider, .text = "",
     .left = 3120, .top = 4680, .width = 1215, .height = 375, .maximum = 63, .value = 25},
    {.name = "Label8", .number = 8, .kind = K::Label, .text = "25 dBµV",
     .left = 4440, .top = 4800, .width = 975, .height = 255},
    {.name = "Label5", .number = 5, .kind = K::Label, .text = "SNR",
     .left = 5400, .top = 4800, .width = 495, .height = 255},
    {.name = "HScroll4", .number = 4, .kind = K::Slider, .text = "",
     .left = 6000, .top = 4680, .width = 1455, .height = 375, .maximum = 63, .value = 5},
    {.name = "Label6", .number = 6, .kind = K::Label, .text = "5 dB",
     .left = 7560, .top = 4800, .width = 615, .height = 255},
    {.name = "Command6", .number = 6, .kind = K::Button, .text = "Suchen  max. 2 s",
     .left = 240, .top = 5400, .width = 1935, .height = 495},
    {.name = "Command8", .number = 8, .kind = K::Button, .text = "RSQ Status",
     .left = 2880, .top = 5400, .width = 1575, .height = 495},
    {.name = "Text1", .number = 1, .kind = K::Text, .text = "Text1",
     .left = 4800, .top = 5400, .width = 1215, .height = 495},
    {.name = "Text2", .number = 2, .kind = K::Text, .text = "Text2",
     .left = 6240, .top = 5400, .width = 1335, .height = 495},
    {.name = "Option1", .number = 1, .kind = K::Option, .text = "COM1",
     .left = 120, .top = 6240, .width = 1095, .height = 255},
    {.name = "Option2", .number = 2, .kind = K::Option, .text = "COM2",
     .left = 1320, .top = 6240, .width = 1095, .height = 255},
    {.name = "Option3", .number = 3, .kind = K::Option, .text = "COM3",
     .left = 2520, .top = 6240, .width = 1095, .height = 255},
    {.name = "Option4", .number = 4, .kind = K::Option, .text = "COM4",
     .left = 3720, .top = 6240, .width = 1095, .height = 255},
}};
// clang-format on

}  // namespace

// A number has to be unique within its kind and fit the array in Controls: the highest button is
// Command21 and command has 22 places, so a Command22 needs a larger array first. Two entries of
// the same kind and number would both appear in the window, but Controls would keep only the later
// one. Gaps such as 17 to 19 are fine and stay null. The size 42 has to follow the entries: one
// entry too many does not compile, while one too few compiles and leaves a last element that is a
// nameless Button numbered 0.
std::span<const ControlSpec> controlTable() {
    // The span points into an array with static storage, so it stays valid for the whole run. Its
    // lengths are still twips: at 96 dpi Text4 with left 240 and width 1215 comes to 16 and 81
    // pixels and ends at 97, and Command5 with left 1560 starts at 104. HScroll1 counts from its
    // frame: 1680, 240 inside Frame1 at 240, 1560 is 1920, 1800 in the window. HScroll3 starts at
    // 16 and Label4 spells out the same 16 as separate text, so the two are changed together.
    return kControls;
}

}  // namespace window
