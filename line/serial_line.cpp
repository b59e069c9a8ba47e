#include "line/serial_line.h"

#include <QSerialPort>

#include "line/port_text.h"
#include "line/precise_wait.h"

namespace line {

SerialLine::PortMap SerialLine::defaultPortMap() {
#if defined(_WIN32)
    return {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
            QStringLiteral("COM4")};
#else
    return {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"),
            QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyS3")};
#endif
}

bool SerialLine::remapPorts(PortMap& map, const QStringList& assignments) {
    PortMap result = map;
    for (const QString& a : assignments) {
        const qsizetype eq = a.indexOf(u'=');
        if (eq < 0 || eq + 1 >= a.size()) return false;
        const auto number = portNumber(a.left(eq).toStdString());
        if (!number || eq != 4) return false;
        result[static_cast<std::size_t>(*number - 1)] = a.mid(eq + 1);
    }
    map = result;
    return true;
}

SerialLine::SerialLine(PortMap portMap) : portMap_(std::move(portMap)) {
    tightenTimerSlack();
}

SerialLine::~SerialLine() {
    CLOSECOM();
}

std::int16_t SerialLine::OPENCOM(const char* portText) {
    CLOSECOM();
    if (portText == nullptr) return 0;
    const auto number = portNumber(portText);
    if (!number) return 0;
    const QString& device = portMap_[static_cast<std::size_t>(*number - 1)];
    if (device.isEmpty()) return 0;

    // Qt opens without waiting for carrier (non-blocking, CLOCAL) and takes the port exclusively
    // (lock file plus TIOCEXCL on Unix, no sharing on Windows).
    auto port = std::make_unique<QSerialPort>(device);
    if (!port->open(QIODevice::ReadWrite)) return 0;
    const bool configured =
        port->setBaudRate(QSerialPort::Baud9600) && port->setDataBits(QSerialPort::Data8) &&
        port->setParity(QSerialPort::NoParity) && port->setStopBits(QSerialPort::OneStop) &&
        port->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        port->close();
        return 0;
    }
    port->clearError();
    port_ = std::move(port);
    return 1;
}

void SerialLine::CLOSECOM() {
    if (!port_) return;
    port_->close();
    port_.reset();
}

bool SerialLine::isOpen() const {
    return port_ != nullptr;
}

void SerialLine::checkDevice() {
    // Runs after every line call, i.e. per bus bit: touch the port only when it reported trouble.
    const QSerialPort::SerialPortError error = port_->error();
    if (error == QSerialPort::NoError) return;
    if (error == QSerialPort::ResourceError) {
        CLOSECOM();
        return;
    }
    port_->clearError();
}

void SerialLine::DTR(int on) {
    if (!port_) return;
    port_->setDataTerminalReady(on != 0);
    checkDevice();
}

void SerialLine::RTS(int on) {
    if (!port_) return;
    port_->setRequestToSend(on != 0);
    checkDevice();
}

void SerialLine::TXD(int on) {
    if (!port_) return;
    port_->setBreakEnabled(on != 0);
    checkDevice();
}

std::int16_t SerialLine::CTS() {
    if (!port_) return 0;
    const auto pins = port_->pinoutSignals();
    const bool failed = port_->error() != QSerialPort::NoError;
    checkDevice();
    if (failed) return 0;
    return pins.testFlag(QSerialPort::ClearToSendSignal) ? 1 : 0;
}

void SerialLine::DELAY(double ms) {
    preciseDelay(ms);
}

// The waits run on the monotonic clock, which needs no start; what TIMEINIT can do is make sure
// this thread's sleeps end as exactly as the OS allows.
void SerialLine::TIMEINIT() {
    tightenTimerSlack();
}

void SerialLine::REALTIME() {
    priority_.raise();
}

void SerialLine::NORMALTIME() {
    priority_.restore();
}

}  // namespace line
