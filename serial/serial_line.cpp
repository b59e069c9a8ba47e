#include "serial/serial_line.h"

#include <QFileInfo>
#include <QSerialPort>
#include <cerrno>
#include <cstring>

#if !defined(_WIN32)
#include <sys/file.h>
#include <unistd.h>
#endif
#include <QSocketNotifier>

#include "serial/open_failure.h"
#include "line/port_names.h"
#if defined(_WIN32)
#include "serial/windows_port.h"
#endif
#include "line/port_text.h"
#include "os/precise_wait.h"

namespace serial {

SerialLine::PortMap SerialLine::defaultPortMap() {
    PortMap map;
    for (std::size_t i = 0; i < map.size(); ++i) {
        map[i] = QString::fromLatin1(line::defaultSerialDevices()[i]);
    }
    return map;
}

bool SerialLine::remapPorts(PortMap& map, const QStringList& assignments) {
    PortMap result = map;
    for (const QString& a : assignments) {
        const qsizetype eq = a.indexOf(u'=');
        if (eq < 0 || eq + 1 >= a.size()) return false;
        const auto number = line::portOfName(a.left(eq).toStdString());
        if (!number) return false;
        result[static_cast<std::size_t>(*number - 1)] = a.mid(eq + 1);
    }
    map = result;
    return true;
}

std::string SerialLine::describeFailure(const QString& device, const QString& real, int error,
                                        const QString& systemText) {
    OpenError kind = OpenError::Other;
    std::string text = systemText.toStdString();
    switch (static_cast<QSerialPort::SerialPortError>(error)) {
        case QSerialPort::DeviceNotFoundError:
            kind = OpenError::NotFound;
            break;
        case QSerialPort::PermissionError:
            // Qt says this both for a device the user may not open and for one whose lock
            // another program holds.
#if !defined(_WIN32)
            if (::access(real.toLocal8Bit().constData(), R_OK | W_OK) != 0) {
                kind = OpenError::PermissionDenied;
                text = std::strerror(EACCES);
                break;
            }
#endif
            kind = OpenError::Busy;
            text = "busy";
            break;
        default:
            break;
    }
    return openFailureText(device.toStdString(), kind, text,
                           kind == OpenError::Busy ? deviceHolder(real.toStdString()) : "");
}

SerialLine::SerialLine(PortMap portMap) : portMap_(std::move(portMap)) {
    os::tightenTimerSlack();
}

SerialLine::~SerialLine() {
    CLOSECOM();
}

std::int16_t SerialLine::OPENCOM(const char* portText) {
    CLOSECOM();
    openFailure_.clear();
    setReadBack({});
    breakRefused_ = false;
    modemLines_ = true;
    if (portText == nullptr) return 0;
    const auto number = line::portNumber(portText);
    if (!number) return 0;
    const QString& device = portMap_[static_cast<std::size_t>(*number - 1)];
    if (device.isEmpty()) {
        openFailure_ = "no device is mapped to COM" + std::to_string(*number);
        return 0;
    }

    return openDevice(device) ? 1 : 0;
}

bool SerialLine::openDevice(const QString& device) {
#if defined(_WIN32)
    const WindowsPort opened = openWindowsPort(device.toStdString());
    if (!opened.handle) {
        openFailure_ = opened.failure;
        return false;
    }
    handle_ = opened.handle;
    openDevice_ = device;
    return true;
#else
    // Qt opens without waiting for carrier (non-blocking, CLOCAL) and takes the port exclusively
    // (lock file plus TIOCEXCL). Write-only: the bench never reads
    // data from the port, so Qt must not listen for any either. The device is opened by its real
    // path, so that two names of one device (a by-id link and ttyUSB0) share one lock file.
    const QFileInfo info(device);
    const QString real = info.exists() ? info.canonicalFilePath() : device;
    auto port = std::make_unique<QSerialPort>(real);
    if (!port->open(QIODevice::WriteOnly)) {
        openFailure_ = describeFailure(device, real, port->error(), port->errorString());
        return false;
    }
    // root is not bound by TIOCEXCL, and a lock file is only a convention: a lock on the open
    // file itself keeps a second program (or a second open in this one) off the device.
    if (::flock(static_cast<int>(port->handle()), LOCK_EX | LOCK_NB) != 0) {
        port->close();
        openFailure_ = describeFailure(device, real, QSerialPort::PermissionError, {});
        return false;
    }
    const bool configured =
        port->setBaudRate(QSerialPort::Baud9600) && port->setDataBits(QSerialPort::Data8) &&
        port->setParity(QSerialPort::NoParity) && port->setStopBits(QSerialPort::OneStop) &&
        port->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        port->close();
        return false;
    }
    handle_ = static_cast<NativeHandle>(port->handle());
    port_ = std::move(port);
    // A hang-up shows as an exceptional condition on the descriptor; data arriving does not.
    // Nothing is polled: the event loop wakes only when the device goes away.
    hangUpWatch_ = std::make_unique<QSocketNotifier>(handle_, QSocketNotifier::Exception);
    QObject::connect(hangUpWatch_.get(), &QSocketNotifier::activated, hangUpWatch_.get(),
                     [this] { hungUp(); });
    return true;
#endif
}

void SerialLine::CLOSECOM() {
    if (hangUpWatch_) {
        // Stop watching before the descriptor goes. Inside the watch's own signal it must not be
        // deleted yet.
        hangUpWatch_->setEnabled(false);
        if (inHangUp_) {
            hangUpWatch_.release()->deleteLater();
        } else {
            hangUpWatch_.reset();
        }
    }
#if defined(_WIN32)
    closeWindowsPort(handle_);
    handle_ = {};
    openDevice_.clear();
#else
    if (!port_) return;
    port_->close();  // also removes the lock file
    port_.reset();
    handle_ = {};
#endif
}

bool SerialLine::isOpen() const {
#if defined(_WIN32)
    return handle_ != nullptr;
#else
    return port_ != nullptr;
#endif
}

QString SerialLine::device() const {
#if defined(_WIN32)
    return openDevice_;
#else
    return port_ ? port_->portName() : QString();
#endif
}

void SerialLine::settle(LineOutcome outcome) {
    if (outcome == LineOutcome::NoModemLines) modemLines_ = false;
    if (outcome == LineOutcome::DeviceGone) CLOSECOM();
}

void SerialLine::hungUp() {
    bool cts = false;
    if (readCts(handle_, cts) == LineOutcome::DeviceGone) {
        inHangUp_ = true;
        CLOSECOM();
        inHangUp_ = false;
        return;
    }
    // Woken for something other than a hang-up: the device still answers. Stop listening so a
    // condition nobody clears cannot keep the event loop busy; line calls still notice a vanish.
    hangUpWatch_->setEnabled(false);
}

void SerialLine::DTR(int on) {
    if (isOpen()) settle(setModemLine(handle_, ModemLine::Dtr, on != 0));
}

void SerialLine::RTS(int on) {
    if (isOpen()) settle(setModemLine(handle_, ModemLine::Rts, on != 0));
}

void SerialLine::TXD(int on) {
    if (!isOpen()) return;
    // An adapter whose driver has no break answers ENOTTY (Windows: not supported).
    const LineOutcome outcome = setBreak(handle_, on != 0);
    // ENOTTY here is a driver without a break, not a device without modem lines.
    breakRefused_ = outcome == LineOutcome::NoModemLines;
    if (outcome == LineOutcome::DeviceGone) CLOSECOM();
}

std::int16_t SerialLine::CTS() {
    if (!isOpen()) return 0;
    bool on = false;
    settle(readCts(handle_, on));
    return on ? 1 : 0;
}

std::int64_t SerialLine::nowNs() const {
    return os::monotonicNs();
}

void SerialLine::DELAY(double ms) {
    os::preciseDelay(ms);
}

// The waits run on the monotonic clock, which needs no start; what TIMEINIT can do is make sure
// this thread's sleeps end as exactly as the OS allows.
void SerialLine::TIMEINIT() {
    os::tightenTimerSlack();
}

void SerialLine::REALTIME() {
    priority_.raise();
}

void SerialLine::NORMALTIME() {
    priority_.restore();
}

void SerialLine::holdBusPriority(bool on) {
    busPriority_.hold(on, priority_);
}

std::string SerialLine::busPriority() const {
    return busPriority_.held() ? os::describe(busPriority_.grant()) : std::string();
}

}  // namespace serial
