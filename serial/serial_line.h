#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "line/line_interface.h"
#include "line/port_text.h"
#include "os/process_priority.h"
#include "serial/native_lines.h"

class QSerialPort;
class QSocketNotifier;

namespace serial {

// The line layer on a real serial port. Qt Serial Port opens the device (9600 8N1, no flow
// control, exclusive, no wait for carrier) and closes it; the line routines go straight to the
// OS, one system call each. COM1..COM4 map to device names through a table handed in at
// construction, so that a test can point a port at a pseudo-terminal or at a missing path.
class SerialLine final : public line::LineInterface {
  public:
    using PortMap = std::array<QString, line::kPortCount>;  // device for COM1..COM4
    static PortMap defaultPortMap();
    // Applies "COMn=DEVICE" texts (n 1..4) to `map`, e.g. "COM2=/dev/ttyUSB0" for a USB adapter.
    // Gives false, leaving `map` as it was, if any text is not of that form.
    static bool remapPorts(PortMap& map, const QStringList& assignments);

    explicit SerialLine(PortMap portMap = defaultPortMap());
    const PortMap& portMap() const { return portMap_; }
    ~SerialLine() override;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    std::int16_t OPENCOM(const char* portText) override;
    void CLOSECOM() override;
    void DTR(int on) override;
    void RTS(int on) override;
    void TXD(int on) override;
    std::int16_t CTS() override;
    void DELAY(double ms) override;
    void TIMEINIT() override;
    void REALTIME() override;
    void NORMALTIME() override;
    void holdBusPriority(bool on) override;
    std::string busPriority() const override;
    bool isOpen() const override;
    std::string openFailure() const override { return openFailure_; }
    std::int64_t nowNs() const override;
    bool breakRefused() const override { return breakRefused_; }
    bool hasModemLines() const override { return modemLines_; }

    // The device the open port is on, empty when none is open.
    QString device() const;

  private:
    // A device that has gone is closed and dropped at once; a device without modem lines, or a
    // call that failed otherwise, changes nothing (hasModemLines() tells the one).
    // Opens and sets up the device mapped to the port: false with openFailure_ said.
    bool openDevice(const QString& device);
    void settle(LineOutcome outcome);
    // The event loop saw the device hang up (USB adapter pulled) while the bench was idle.
    void hungUp();
    static std::string describeFailure(const QString& device, const QString& real, int error,
                                       const QString& systemText);

    PortMap portMap_;
    std::unique_ptr<QSerialPort> port_;
    std::unique_ptr<QSocketNotifier> hangUpWatch_;
    NativeHandle handle_{};
    bool inHangUp_ = false;
    bool breakRefused_ = false;
    bool modemLines_ = true;
    std::string openFailure_;
    QString openDevice_;  // Windows: the device opened natively
    os::ProcessPriority priority_;
    os::BusPriorityHolds busPriority_;  // a bus mode's whole run, below the power-up's priority_
};

}  // namespace serial
