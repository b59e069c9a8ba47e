#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "line/adapters.h"

namespace serial {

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
    // The USB device's release (bcdDevice; Linux): tells chips that share a product id apart.
    std::optional<int> release;
};

// Where serial devices are found: the system's own places, or a test's folders.
struct DevicePlaces {
    QString dev = QStringLiteral("/dev");                // the devices by their names: ttyUSB0
    QString byId = QStringLiteral("/dev/serial/by-id");  // their stable names
    QString ttys = QStringLiteral("/sys/class/tty");     // a serial port has <name>/device here
};

// The serial ports of this system; nothing is opened to find them (sysfs on Linux, Qt's list
// from the registry on Windows). An 8250-style slot without a UART in it is none.
std::vector<SerialPortRecord> systemSerialPorts(const DevicePlaces& places = {});

// The kind of adapter a device is, from its driver (Linux) or its USB vendor (Windows); nullptr
// where neither tells.
const line::AdapterProfile* adapterOf(const SerialPortRecord& port);
const line::AdapterProfile* adapterOfDevice(const QString& device, const DevicePlaces& places = {});

// The device a name leads to (a link followed), or the name itself where it leads nowhere.
QString realDevicePath(const QString& device);

// The stable name of a serial device: the link in `byIdDir` (/dev/serial/by-id on Linux, named
// after the adapter's maker, model and serial number) that leads to it, where there is one; it
// survives re-plugging, which may hand the adapter another ttyUSBn. Otherwise `device` itself.
QString stableDeviceName(const QString& device, const QString& byIdDir);

}  // namespace serial
