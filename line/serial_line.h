#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "line/line_interface.h"
#include "line/process_priority.h"

class QSerialPort;

namespace line {

// The line layer on a real serial port (Qt Serial Port). COM1..COM4 map to device names through
// a table handed in at construction, so that a test can point a port at a pseudo-terminal or at
// a path that does not exist.
class SerialLine final : public LineInterface {
  public:
    using PortMap = std::array<QString, 4>;  // device for COM1..COM4
    static PortMap defaultPortMap();
    // Applies "COMn=DEVICE" texts (n 1..4) to `map`, e.g. "COM2=/dev/ttyUSB0" for a USB adapter.
    // Gives false, leaving `map` as it was, if any text is not of that form.
    static bool remapPorts(PortMap& map, const QStringList& assignments);

    explicit SerialLine(PortMap portMap = defaultPortMap());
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

    bool isOpen() const;

  private:
    // Drops the port when the device has gone (USB adapter pulled); other errors, such as a
    // pseudo-terminal that has no modem lines, are cleared and otherwise ignored.
    void checkDevice();

    PortMap portMap_;
    std::unique_ptr<QSerialPort> port_;
    ProcessPriority priority_;
};

}  // namespace line
