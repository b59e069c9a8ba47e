// The bench on the simulated receiver board, in real time: no serial port, no hardware.
#include <QApplication>
#include <QCommandLineParser>

#include "sim/sim_board.h"
#include "window/main_window.h"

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
    w.load();
    w.show();
    const int rc = QApplication::exec();
    board.finishTrace();
    return rc;
}
