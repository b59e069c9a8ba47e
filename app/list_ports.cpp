/*
 * Finds the system's serial ports, works out which adapter each one is, and lays them out as text
 * beside the COM numbers mapped to them. systemSerialPorts has one version for Linux and one for
 * other systems, and both fill the same records, which adapterOf and portListing then read.
 * Devices are compared by resolved path, so a by-id link and the /dev name it points to count as
 * one. runListPortsMode merely prints the lines its backend gives.
 */
#include "app/list_ports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <cstdio>
#include <ostream>

#include "app/port_settings.h"

namespace app {
namespace {

// canonicalFilePath is empty for a path that does not exist. The name is then kept as given, so an
// unplugged device can still be compared.
QString realPath(const QString& device) {
    const QString real = QFileInfo(device).canonicalFilePath();
    return real.isEmpty() ? device : real;
}

}  // namespace

#if defined(__linux__)
namespace {

// A missing or unreadable attribute reads as empty. Sysfs ends its values with a newline, hence
// the trimming.
QString attribute(const QString& dir, const char* name) {
    QFile f(dir + u'/' + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

}  // namespace

// From sysfs alone: no device is opened to find out what it is (Qt's own list opens 8250 ports
// to check them, and a machine's first serial port may be its console). A tty is a serial port
// when it has a device behind it; an 8250-style port only when its UART type is known (not 0);
// a USB adapter's maker, product, serial number and ids come from its USB device above it.
std::vector<SerialPortRecord> systemSerialPorts(const QString& byIdDir) {
    std::vector<SerialPortRecord> out;
    const QDir ttys(QStringLiteral("/sys/class/tty"));
    for (const QString& name :
         ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString dir = ttys.filePath(name);
        const QFileInfo device(dir + QStringLiteral("/device"));
        if (!device.exists()) continue;  // virtual terminals, pseudo-terminals
        const QString type = attribute(dir, "type");
        // A port without a type file gives an empty string and is kept.
        if (!type.isEmpty() && type == QStringLiteral("0")) continue;  // no UART there
        SerialPortRecord r;
        r.device = QStringLiteral("/dev/") + name;
        // The driver's name is the last part of the link's target: a link ending in
        // "drivers/ftdi_sio" gives "ftdi_sio".
        r.driver =
            QFileInfo(QFileInfo(dir + QStringLiteral("/device/driver")).symLinkTarget()).fileName();
        const QString stable = stableDeviceName(r.device, byIdDir);
        if (stable != r.device) r.byId = stable;
        // Climbs from the device's own directory until one holds idVendor. It stops at two
        // slashes, as in "/sys/devices", so a port that is not on USB leaves the fields below
        // empty.
        for (QString up = device.canonicalFilePath(); up.count(u'/') > 2;
             up = QFileInfo(up).path()) {
            if (!QFileInfo::exists(up + QStringLiteral("/idVendor"))) continue;
            r.description = attribute(up, "product");
            r.manufacturer = attribute(up, "manufacturer");
            r.serialNumber = attribute(up, "serial");
            bool ok = false;
            // The ids are hexadecimal text: "0403" becomes 1027. One that does not parse leaves
            // the field unset instead of 0.
            if (const int v = attribute(up, "idVendor").toInt(&ok, 16); ok) r.vendorId = v;
            if (const int p = attribute(up, "idProduct").toInt(&ok, 16); ok) r.productId = p;
            // The nearest match is the adapter; climbing further could reach the hub above it and
            // overwrite these fields.
            break;
        }
        out.push_back(r);
    }
    return out;
}
#else
// The driver stays empty here, so adapterOf has to go by the USB vendor.
std::vector<SerialPortRecord> systemSerialPorts(const QString& byIdDir) {
    std::vector<SerialPortRecord> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortRecord r;
        r.device = info.systemLocation();
        const QString stable = stableDeviceName(r.device, byIdDir);
        if (stable != r.device) r.byId = stable;
        r.description = info.description();
        r.manufacturer = info.manufacturer();
        r.serialNumber = info.serialNumber();
        if (info.hasVendorIdentifier()) r.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier()) r.productId = info.productIdentifier();
        out.push_back(r);
    }
    return out;
}
#endif

// The driver is asked first, and the vendor only where the driver names no known adapter.
const line::AdapterProfile* adapterOf(const SerialPortRecord& port) {
    if (const line::AdapterProfile* byDriver = line::adapterOfDriver(port.driver.toStdString())) {
        return byDriver;
    }
    return port.vendorId ? line::adapterOfUsbVendor(*port.vendorId) : nullptr;
}

// Lists the ports afresh on each call. A device that is not among them gives nullptr, just as one
// of unknown kind does.
const line::AdapterProfile* adapterOfDevice(const QString& device, const QString& byIdDir) {
    const QString real = realPath(device);
    for (const SerialPortRecord& r : systemSerialPorts(byIdDir)) {
        if (realPath(r.device) == real) return adapterOf(r);
    }
    return nullptr;
}

std::vector<std::string> portListing(const std::vector<SerialPortRecord>& ports,
                                     const line::SerialLine::PortMap& map) {
    std::vector<std::string> lines;
    // comOf sets these while the ports are listed, and the last loop reads them, so that loop has
    // to come after.
    std::vector<bool> mappedFound(map.size(), false);
    const auto comOf = [&](const SerialPortRecord& r) {
        std::string com;
        for (std::size_t i = 0; i < map.size(); ++i) {
            if (realPath(map[i]) != realPath(r.device)) continue;
            mappedFound[i] = true;
            // One device may be mapped more than once: entries 0 and 2 of the map give
            // "COM1,COM3".
            com += (com.empty() ? "COM" : ",COM") + std::to_string(i + 1);
        }
        return com.empty() ? std::string("-") : com;
    };
    for (const SerialPortRecord& r : ports) {
        std::string known;
        const auto add = [&known](const std::string& part) {
            if (!part.empty()) known += (known.empty() ? "" : "; ") + part;
        };
        if (!r.byId.isEmpty()) add("by-id " + r.byId.toStdString());
        add(r.description.toStdString());
        if (!r.manufacturer.isEmpty()) add("made by " + r.manufacturer.toStdString());
        if (!r.serialNumber.isEmpty()) add("serial " + r.serialNumber.toStdString());
        if (r.vendorId && r.productId) {
            char usb[24];
            // The masks keep each id to four digits, so the text, such as "USB 0403:6001", is 13
            // characters and fits.
            std::snprintf(usb, sizeof usb, "USB %04x:%04x", *r.vendorId & 0xFFFF,
                          *r.productId & 0xFFFF);
            add(usb);
        }
        if (!r.driver.isEmpty()) add("driver " + r.driver.toStdString());
        char head[160];
        // The columns take 16 + 1 + 5 + 1 = 23 characters, the indent used for the adapter line
        // below; change them together. Longer names push the rest to the right.
        std::snprintf(head, sizeof head, "%-16s %-5s ", r.device.toLocal8Bit().constData(),
                      comOf(r).c_str());
        lines.push_back(head + (known.empty() ? std::string("(nothing more known)") : known));
        if (const line::AdapterProfile* adapter = adapterOf(r)) {
            lines.push_back(std::string(23, ' ') + adapter->chip + ": " + adapter->meaning);
        }
    }
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (mappedFound[i]) continue;
        char text[200];
        std::snprintf(text, sizeof text,
                      "%-16s COM%zu  not there (mapped, but the system has no "
                      "such serial port now)",
                      map[i].toLocal8Bit().constData(), i + 1);
        lines.emplace_back(text);
    }
    return lines;
}

int runListPortsMode(ModeContext& c) {
    for (const std::string& line : c.backend.listPorts()) c.out << line << '\n';
    c.out << std::flush;
    return 0;
}

}  // namespace app
