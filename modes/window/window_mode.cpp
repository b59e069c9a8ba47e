#include "modes/window/window_mode.h"

#include <QApplication>

#include "modes/common/termination.h"
#include "window/main_window.h"

namespace modes {
namespace {

int runWindow(ModeContext& c) {
    window::MainWindow w(c.line);
    Termination::closeWindowOnSignal(w);
    w.load(c.options.port.value_or(0));
    // A signal that came while a start-up message box was open: the box is gone now, and so is
    // the program, with the port let go as a close does.
    if (Termination::requested()) {
        w.close();
        return 0;
    }
    w.show();
    return QApplication::exec();
}

Toolkit window(const Options&) {
    return Toolkit::Window;
}

}  // namespace

const ModeRow& windowMode() {
    static const ModeRow row{.option = nullptr,
                             .valueName = nullptr,
                             .help = "",
                             .toolkit = window,
                             .saysOpenFailures = false,
                             .positional = ModeRow::Positional::Port,
                             .companions = {},
                             .check = noValue,
                             .run = runWindow};
    return row;
}

}  // namespace modes
