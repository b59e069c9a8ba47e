#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/modes.h"
#include "line/adapters.h"
#include "line/serial_line.h"

namespace app {

// What the system tells of one serial port.
struct SerialPortRecord {
    QString device;  // /dev/ttyUSB0
    QString byId;    // its stable link in /dev/serial/by-id, empty where none
    QString description;
    QString manufacturer;
    QString serialNumber;
    std::optional<int> vendorId;  // USB only
    std::optional<int> productId;
    QString driver;  // the kernel driver that serves it (Linux): ch341-uart, ftdi_sio, ...
};

// The serial ports of this system; nothing is opened to find them (sysfs on Linux, Qt's list
// from the registry on Windows).
std::vector<SerialPortRecord> systemSerialPorts(const QString& byIdDir);

// The kind of adapter a device is, from its driver (Linux) or its USB vendor (Windows); nullptr
// where neither tells.
const line::AdapterProfile* adapterOf(const SerialPortRecord& port);
const line::AdapterProfile* adapterOfDevice(const QString& device, const QString& byIdDir);

// One line per port: the device, the COMn mapped to it ("-" for none) and what is known of it,
// and below it what its adapter means for the bench where that is known; then a line for each
// COMn mapped to a device that is not there.
std::vector<std::string> portListing(const std::vector<SerialPortRecord>& ports,
                                     const line::SerialLine::PortMap& map);

// --list-ports: the backend's listing on standard output. Status 0.
int runListPortsMode(ModeContext& context);

}  // namespace app
