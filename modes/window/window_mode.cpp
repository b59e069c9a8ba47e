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
    setUpRdsLine(*w.rdsLine(), c.options, c.backend.settings);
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

void setUpRdsLine(window::RdsLine& line, const Options& options, PortSettings* settings) {
    line.setOn(options.rdsLine || (settings && settings->rdsLine()));
    if (!settings) return;
    QObject::connect(&line, &window::RdsLine::switched, [settings](bool on) {
        settings->rememberRdsLine(on);
        QString error;
        settings->sync(error);
    });
}

const ModeRow& windowMode() {
    static const ModeRow row{.option = nullptr,
                             .help = "",
                             .toolkit = window,
                             .companions = {"rds-line"},
                             .run = runWindow};
    return row;
}

}  // namespace modes
