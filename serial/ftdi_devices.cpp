/*
 * Finds the ports of FTDI chips in Linux sysfs and matches them against the names a user gives. A
 * tty path and a scan of the USB bus both lead to a USB interface directory, from which deviceAt()
 * builds the record of one port. Lookups by name scan the bus anew on each call and take the first
 * match, so no record outlives a replugging here.
 */
#include "serial/ftdi_devices.h"

#include <cstdio>
#include <filesystem>

#include "serial/sysfs.h"

namespace serial {
namespace fs = std::filesystem;
namespace {

// sysfs gives these values in hex without a prefix: "0403" is read as 1027. A missing attribute
// gives -1, which equals no vendor number.
int hexAttribute(const fs::path& dir, const char* name) {
    const std::string text = sysfsAttribute(dir, name);
    return text.empty() ? -1 : static_cast<int>(std::strtol(text.c_str(), nullptr, 16));
}

// Bus and device numbers are decimal, unlike the IDs: "12" has to give 12, not 18.
int numberAttribute(const fs::path& dir, const char* name) {
    const std::string text = sysfsAttribute(dir, name);
    return text.empty() ? -1 : static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// The port of an FTDI chip whose USB interface directory is `interfaceDir` (its parent the USB
// device's); nothing where the device is no FTDI chip the bench knows.
std::optional<FtdiDevice> deviceAt(const fs::path& interfaceDir) {
    const fs::path usb = interfaceDir.parent_path();
    if (hexAttribute(usb, "idVendor") != line::kFtdiVendor) return std::nullopt;
    FtdiDevice d;
    d.usbProduct = hexAttribute(usb, "idProduct");
    d.chip = line::ftdiChipOf(d.usbProduct, hexAttribute(usb, "bcdDevice"));
    d.bus = numberAttribute(usb, "busnum");
    d.address = numberAttribute(usb, "devnum");
    // An interface number that cannot be read (-1) counts as port A.
    d.usbInterface = std::max(0, hexAttribute(interfaceDir, "bInterfaceNumber"));
    d.serial = sysfsAttribute(usb, "serial");
    d.busPath = usb.filename().string();
    std::error_code ec;
    // The ttyUSB entry exists only while the serial driver is bound; without one, or if the
    // directory cannot be opened, tty stays empty.
    for (const fs::directory_entry& e : fs::directory_iterator(interfaceDir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0) d.tty = "/dev/" + name;
    }
    return d;
}

}  // namespace

std::string FtdiDevice::usbNode() const {
    char node[32];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03d/%03d", bus, address);
    return node;
}

std::optional<FtdiDevice> ftdiDeviceOfTty(const std::string& device, const std::string& sysRoot) {
    std::error_code ec;
    // A by-id name or another link: the tty it stands for.
    const fs::path resolved = fs::canonical(device, ec);
    // Where the path does not resolve, its own last part is used, so a name can still be looked up
    // under sysRoot.
    const std::string name = (ec ? fs::path(device) : resolved).filename().string();
    if (name.rfind("ttyUSB", 0) != 0) return std::nullopt;
    // /sys/class/tty/ttyUSB0/device is the USB serial port, below its USB interface.
    const fs::path port = fs::canonical(fs::path(sysRoot) / "class/tty" / name / "device", ec);
    // The second canonical() has overwritten ec, so a failure to resolve `device` does not count
    // here.
    if (ec) return std::nullopt;
    return deviceAt(port.parent_path());
}

std::vector<FtdiDevice> ftdiDevices(const std::string& sysRoot) {
    std::vector<FtdiDevice> found;
    std::error_code ec;
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(sysRoot) / "bus/usb/devices", ec)) {
        // Interfaces only ("1-4.2:1.0"): their parent is the device.
        if (e.path().filename().string().find(':') == std::string::npos) continue;
        // The entries are links. Without resolving them, parent_path() would give the list's
        // directory instead of the USB device's.
        const fs::path interfaceDir = fs::canonical(e.path(), ec);
        if (ec) continue;
        // A multi-port chip adds one record for each of its interfaces.
        if (std::optional<FtdiDevice> d = deviceAt(interfaceDir)) found.push_back(*d);
    }
    return found;
}

FtdiNameParts ftdiNameParts(const std::string& what) {
    FtdiNameParts p{what, 0};
    const std::size_t colon = what.rfind(':');
    // Only one capital A to D after the last colon is a port: "FT12:B" gives FT12 and 1, while
    // "FT12:E" stays whole as a name with port 0.
    if (colon != std::string::npos && colon + 2 == what.size() && what[colon + 1] >= 'A' &&
        what[colon + 1] <= 'D') {
        p.usbInterface = what[colon + 1] - 'A';
        p.name.resize(colon);
    }
    return p;
}

std::optional<FtdiDevice> ftdiDeviceAt(const line::FtdiAddress& which, const std::string& sysRoot) {
    for (const FtdiDevice& d : ftdiDevices(sysRoot)) {
        // The empty tests keep a chip without a serial number from matching an address that gives
        // none.
        const bool named = (!which.serial.empty() && d.serial == which.serial) ||
                           (!which.busPath.empty() && d.busPath == which.busPath);
        if (named && d.usbInterface == which.usbInterface) return d;
    }
    return std::nullopt;
}

std::optional<FtdiDevice> ftdiDeviceNamed(const std::string& what, const std::string& sysRoot) {
    const auto [name, usbInterface] = ftdiNameParts(what);
    // The same text is tried as serial number and as bus place, since its form is not examined.
    return ftdiDeviceAt({name, name, usbInterface}, sysRoot);
}

std::optional<std::string> ftdiName(const std::string& device) {
    static const std::string prefix = "ftdi:";
    // A bare "ftdi:" returns an empty string, not nothing, so checkFtdiName() can report it as an
    // error.
    if (device.rfind(prefix, 0) != 0) return std::nullopt;
    return device.substr(prefix.size());
}

std::optional<FtdiNameCheck> checkFtdiName(const std::string& device, const std::string& sysRoot) {
    const std::optional<std::string> name = ftdiName(device);
    if (!name) return std::nullopt;
    FtdiNameCheck c;
    if (name->empty() || name->front() == ':') {
        c.error = device +
                  " names no chip: ftdi:SERIAL, or its place on the USB bus (ftdi:1-4.2), "
                  "and :B for a chip's second port (--list-ports shows them)";
        return c;
    }
    // An absent chip is a note and not an error, so at most one of the two texts is set.
    c.there = ftdiDeviceNamed(*name, sysRoot).has_value();
    if (!c.there) c.note = device + " is not on the USB bus now: used for this run, not remembered";
    return c;
}

}  // namespace serial
