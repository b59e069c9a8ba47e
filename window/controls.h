#pragma once

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QWidget;

namespace window {

// Typed handles on the window's controls, indexed by the number in their name (Command5 is
// command[5]); index 0 and unused numbers stay null.
struct Controls {
    std::array<QPushButton*, 22> command{};
    std::array<QLineEdit*, 7> text{};
    std::array<QScrollBar*, 6> hscroll{};
    std::array<QLabel*, 9> label{};
    std::array<QRadioButton*, 5> option{};  // COM1..COM4
    QButtonGroup* ports = nullptr;          // ids 1..4, exclusive
    // Beside the FM seek: why the frequency it found was not read ("keine Antwort"); the FM
    // panel makes it.
    QLabel* seekReply = nullptr;
};

// Creates every control of the control table on `window`, placed and sized from twips at the
// window's logical DPI, and sizes the window's client area.
Controls buildControls(QWidget* window);

// Pixels for a length in twips at `dpi` dots per logical inch.
int twipsToPixels(int twips, int dpi);

}  // namespace window
