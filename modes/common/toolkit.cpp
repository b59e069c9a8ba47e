#include "modes/common/toolkit.h"

#include <QApplication>
#include <QIcon>
#include <QtGlobal>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace modes {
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

std::unique_ptr<QApplication> startWindowToolkit(int& argc, char** argv, const std::string& program,
                                                 const std::string& desktopId) {
    programName = program;
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(QStringLiteral("I2C"));
    // The window's class (X11 WM_CLASS from the program's name, the Wayland app id from the
    // desktop entry) ties it to its menu entry and the icon.
    QGuiApplication::setDesktopFileName(QString::fromStdString(desktopId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/bench-icon.png")));
    return app;
}

}  // namespace

std::unique_ptr<QCoreApplication> startToolkit(Toolkit toolkit, int& argc, char** argv,
                                               const std::string& program,
                                               const std::string& desktopId) {
    std::unique_ptr<QCoreApplication> app;
    switch (toolkit) {
        case Toolkit::None:
            return app;
        case Toolkit::Core:
            app = std::make_unique<QCoreApplication>(argc, argv);
            break;
        case Toolkit::Offscreen:
            qputenv("QT_QPA_PLATFORM", "offscreen");  // drawn off screen: no display needed
            app = std::make_unique<QApplication>(argc, argv);
            break;
        case Toolkit::Window:
            app = startWindowToolkit(argc, argv, program, desktopId);
            break;
    }
    // The toolkit set the C library's locale from the environment; tables and logs keep "."
    // as their decimal point.
    std::setlocale(LC_NUMERIC, "C");
    return app;
}

bool displayNamed() {
#if defined(__unix__) && !defined(__APPLE__)
    // Where the platform is left to Qt to choose, a Unix desktop needs one of these.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

std::string noDisplayNamedLine(const std::string& program) {
    return noDisplayLine(program, "no display (DISPLAY and WAYLAND_DISPLAY are not set)");
}

}  // namespace modes
