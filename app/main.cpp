// The bench on a real serial port. COM1..COM4 are the platform's first four serial devices
// unless --port moves one of them, e.g. --port COM2=/dev/ttyUSB0 for a USB adapter.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "line/serial_line.h"
#include "window/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("I2C"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("SI4735 bench: I2C on the modem lines of a serial port "
                       "(DTR = SDA, RTS = SCL, CTS reads SDA, TXD = reset)."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Use <device> for COMn (n = 1..4)."),
                                  QStringLiteral("COMn=device"));
    parser.addOption(port);
    parser.process(app);

    line::SerialLine::PortMap ports = line::SerialLine::defaultPortMap();
    if (!line::SerialLine::remapPorts(ports, parser.values(port))) {
        std::fprintf(stderr, "--port takes COMn=device with n from 1 to 4\n");
        return 2;
    }
    line::SerialLine serial(ports);
    window::MainWindow w(serial);
    w.load();
    w.show();
    return QApplication::exec();
}
