#pragma once

#include <optional>
#include <string>
#include <vector>

#include "line/ftdi_driver.h"

namespace serial {

// An FTDI chip's port as the system shows it (Linux sysfs): which chip, where it sits on the USB
// bus, and its tty while the kernel's serial driver has it.
struct FtdiDevice {
    const line::FtdiChipType* chip = nullptr;
    int usbProduct = 0;
    int bus = 0;           // busnum
    int address = 0;       // devnum
    int usbInterface = 0;  // which port of a multi-port chip: 0 for A
    std::string serial;    // the chip's serial number; may be empty
    std::string busPath;   // its place on the USB bus: "1-4.2"
    std::string tty;       // "/dev/ttyUSB0"; empty while nothing has the chip as a serial port
    // The USB device node libusb opens: "/dev/bus/usb/001/005".
    std::string usbNode() const;
    // What the bit-bang backend opens it by.
    line::FtdiAddress where() const { return {serial, busPath, usbInterface}; }
};

// The FTDI chip behind a serial device (/dev/ttyUSB0, or a link to it such as a by-id name);
// nothing where it is another adapter or no USB device at all. `sysRoot` is /sys but for tests.
std::optional<FtdiDevice> ftdiDeviceOfTty(const std::string& device,
                                          const std::string& sysRoot = "/sys");

// Every FTDI chip's port on the USB bus, the kernel's driver bound or not.
std::vector<FtdiDevice> ftdiDevices(const std::string& sysRoot = "/sys");

// What names a chip in `ftdi:WHAT`, and which of its ports (0 for A; ":B" after it for 1).
struct FtdiNameParts {
    std::string name;
    int usbInterface = 0;
};
FtdiNameParts ftdiNameParts(const std::string& what);

// The port at `which` (its serial number or its place on the bus, and which of its ports) as
// sysfs has it now: its bus and device numbers change with every plugging.
std::optional<FtdiDevice> ftdiDeviceAt(const line::FtdiAddress& which,
                                       const std::string& sysRoot = "/sys");

// The port `--port COM2=ftdi:WHAT` names: WHAT a serial number, a place on the bus ("1-4.2"), and
// either followed by ":B" for another port of a multi-port chip. Nothing where none matches.
std::optional<FtdiDevice> ftdiDeviceNamed(const std::string& what,
                                          const std::string& sysRoot = "/sys");

// Whether a --port device names an FTDI chip directly ("ftdi:..."), and what follows.
std::optional<std::string> ftdiName(const std::string& device);

// What `--port COMn=ftdi:WHAT` comes to on this system: an error where it names no chip at all;
// the chip remembered for later starts where it is on the USB bus now, else used for this run
// with a note saying so. Nothing where the device is no "ftdi:" name.
struct FtdiNameCheck {
    bool there = false;
    std::string note;
    std::string error;
};
std::optional<FtdiNameCheck> checkFtdiName(const std::string& device,
                                           const std::string& sysRoot = "/sys");

}  // namespace serial
