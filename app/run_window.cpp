#include "app/run_window.h"

#include <QApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/termination.h"
#include "window/main_window.h"

namespace app {
namespace {

std::string programName;

std::string noDisplayLine(const std::string& program, const std::string& why) {
    return program + ": cannot show the window: " + why +
           ". Start it from a desktop session (or set DISPLAY); --probe and --sweep need no "
           "display.";
}

// Only while the toolkit starts: its complaints about the display become our one line.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        const std::string why = display && *display
                                    ? std::string("display ") + display + " cannot be reached"
                                    : std::string("the window system cannot be reached");
        std::fprintf(stderr, "%s\n", noDisplayLine(programName, why).c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (category.startsWith(QStringLiteral("qt.qpa"))) return;  // said by the fatal line instead
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Where the platform is left to Qt to choose, a Unix desktop needs one of these.
bool displayNamed() {
#if defined(__unix__) && !defined(__APPLE__)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// Starts the toolkit for the window, or says in one line that there is no display for it.
std::unique_ptr<QApplication> startWindowToolkit(int& argc, char** argv,
                                                 const std::string& program) {
    if (!displayNamed()) {
        std::fprintf(
            stderr, "%s\n",
            noDisplayLine(program, "no display (DISPLAY and WAYLAND_DISPLAY are not set)").c_str());
        return nullptr;
    }
    programName = program;
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return app;
}

}  // namespace

int runWindow(int& argc, char** argv, const std::string& program, line::LineInterface& line) {
    const auto toolkit = startWindowToolkit(argc, argv, program);
    if (!toolkit) return 1;
    QApplication::setApplicationName(QStringLiteral("I2C"));
    window::MainWindow w(line);
    Termination::closeWindowOnSignal(w);
    w.load();
    w.show();
    return QApplication::exec();
}

}  // namespace app
