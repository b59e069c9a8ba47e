#pragma once

#include <span>

namespace window {

enum class ControlKind { Button, Text, Slider, Label, Option, Frame };

// One control of the bench window. Positions and sizes are in twips (1440 per inch) relative to
// the window's client area, or to the frame named in `parent`.
struct ControlSpec {
    const char* name;
    int number;  // the number in the name: Command5 is 5
    ControlKind kind;
    const char* text;  // caption or initial text, UTF-8
    int left;
    int top;
    int width;
    int height;
    int maximum = 0;  // sliders: range 0..maximum, starting at `value`
    int value = 0;
    bool largeFont = false;        // 13.5 pt instead of 8.25 pt
    const char* parent = nullptr;  // objectName of the enclosing frame
};

std::span<const ControlSpec> controlTable();

inline constexpr const char* kWindowName = "I2C";
inline constexpr const char* kWindowCaption = "Kelvaro, 32 kHz, MW/KW";
inline constexpr int kClientWidthTwips = 8385;
inline constexpr int kClientHeightTwips = 6825;
inline constexpr double kFontPoints = 8.25;
inline constexpr double kLargeFontPoints = 13.5;

}  // namespace window
