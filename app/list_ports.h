#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/modes.h"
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
};

// The serial ports of this system; nothing is opened to find them (sysfs on Linux, Qt's list
// from the registry on Windows).
std::vector<SerialPortRecord> systemSerialPorts(const QString& byIdDir);

// One line per port: the device, the COMn mapped to it ("-" for none) and what is known of it;
// then a line for each COMn mapped to a device that is not there.
std::vector<std::string> portListing(const std::vector<SerialPortRecord>& ports,
                                     const line::SerialLine::PortMap& map);

// --list-ports: the backend's listing on standard output. Status 0.
int runListPortsMode(ModeContext& context);

}  // namespace app
