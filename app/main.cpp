// The bench on a real serial port: COM1..COM4 are the platform's first four serial devices.
#include <QApplication>

#include "line/serial_line.h"
#include "window/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("I2C"));
    line::SerialLine serial;
    window::MainWindow w(serial);
    w.load();
    w.show();
    return QApplication::exec();
}
