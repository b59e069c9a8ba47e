// The bench on the simulated receiver board, in real time: no serial port, no hardware.
#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <csignal>

#if defined(__unix__)
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "sim/sim_board.h"
#include "window/main_window.h"

namespace {

#if defined(__unix__)
int signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
}

// Ctrl+C or a kill closes the window the normal way, so TXD is released, the port closed and
// the trace file finished.
void closeOnTerminate(QWidget& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &byte, 1);
        window.close();
    });
    std::signal(SIGINT, onTerminate);
    std::signal(SIGTERM, onTerminate);
}
#else
void closeOnTerminate(QWidget&) {}
#endif

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("I2C"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("SI4735 bench on a simulated receiver board attached to COM2."));
    parser.addHelpOption();
    const QCommandLineOption vcd(QStringLiteral("vcd"),
                                 QStringLiteral("Record SCL, SDA and RST of the session to <file> "
                                                "(value change dump, opens in PulseView)."),
                                 QStringLiteral("file"));
    parser.addOption(vcd);
    parser.process(app);

    sim::BoardConfig config;
    config.clock = sim::SimClock::Mode::RealTime;
    config.vcdPath = parser.value(vcd).toStdString();
    sim::SimBoard board(config);

    window::MainWindow w(board);
    closeOnTerminate(w);
    w.load();
    w.show();
    const int rc = QApplication::exec();
    board.finishTrace();
    return rc;
}
