#include "modes/window/window_mode.h"

#include <QApplication>

#include "modes/common/termination.h"
#include "window/main_window.h"
#include "window/rds_line.h"

namespace modes {
namespace {

int runWindow(ModeContext& c) {
    window::MainWindow w(c.line, c.paceOf);
    Termination::closeWindowOnSignal(w);
    // RDS read in the window where asked for now or ticked by the user before.
    PortSettings* settings = c.backend.settings;
    w.rdsLine()->setOn(c.options.rdsLine || (settings && settings->rdsLine()));
    if (settings) {
        QObject::connect(w.rdsLine(), &window::RdsLine::switched, [settings](bool on) {
            settings->rememberRdsLine(on);
            QString error;
            settings->sync(error);
        });
    }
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
                             .help = "",
                             .toolkit = window,
                             .companions = {"rds-line"},
                             .run = runWindow};
    return row;
}

}  // namespace modes
