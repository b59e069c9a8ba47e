#include "serial/port_list.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include "serial/sysfs.h"

namespace serial {

QString realDevicePath(const QString& device) {
    const QString real = QFileInfo(device).canonicalFilePath();
    return real.isEmpty() ? device : real;
}

QString stableDeviceName(const QString& device, const QString& byIdDir) {
    const QString real = QFileInfo(device).canonicalFilePath();
    if (real.isEmpty() || device.startsWith(byIdDir + u'/')) return device;
    const QDir dir(byIdDir);
    for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        if (link.isSymLink() && link.canonicalFilePath() == real) return link.absoluteFilePath();
    }
    return device;
}

#if defined(__linux__)
namespace {

QString attribute(const QString& dir, const char* name) {
    return QString::fromStdString(sysfsAttribute(dir.toStdString(), name)).trimmed();
}

// The driver that serves a tty's device. Since Linux 6.5 the device is a port of the kernel's
// serial core (its driver "port" on the serial-base bus, its parent's "ctrl"): the driver of the
// UART is the first one above those.
QString driverOf(const QString& device) {
    for (QString up = device; up.count(u'/') > 1; up = QFileInfo(up).path()) {
        const QString driver = QFileInfo(up + QStringLiteral("/driver")).symLinkTarget();
        if (!driver.contains(QStringLiteral("/serial-base/"))) return QFileInfo(driver).fileName();
    }
    return {};
}

}  // namespace

// From sysfs alone: no device is opened to find out what it is (Qt's own list opens 8250 ports
// to check them, and a machine's first serial port may be its console). A tty is a serial port
// when it has a device behind it; an 8250-style port only when its UART type is known (not 0);
// a USB adapter's maker, product, serial number and ids come from its USB device above it.
std::vector<SerialPortRecord> systemSerialPorts(const DevicePlaces& places) {
    std::vector<SerialPortRecord> out;
    const QDir ttys(places.ttys);
    for (const QString& name :
         ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString dir = ttys.filePath(name);
        const QFileInfo device(dir + QStringLiteral("/device"));
        if (!device.exists()) continue;  // virtual terminals, pseudo-terminals
        const QString type = attribute(dir, "type");
        if (!type.isEmpty() && type == QStringLiteral("0")) continue;  // no UART there
        SerialPortRecord r;
        r.device = places.dev + u'/' + name;
        r.driver = driverOf(device.canonicalFilePath());
        const QString stable = stableDeviceName(r.device, places.byId);
        if (stable != r.device) r.byId = stable;
        for (QString up = device.canonicalFilePath(); up.count(u'/') > 2;
             up = QFileInfo(up).path()) {
            if (!QFileInfo::exists(up + QStringLiteral("/idVendor"))) continue;
            r.description = attribute(up, "product");
            r.manufacturer = attribute(up, "manufacturer");
            r.serialNumber = attribute(up, "serial");
            bool ok = false;
            if (const int v = attribute(up, "idVendor").toInt(&ok, 16); ok) r.vendorId = v;
            if (const int p = attribute(up, "idProduct").toInt(&ok, 16); ok) r.productId = p;
            if (const int b = attribute(up, "bcdDevice").toInt(&ok, 16); ok) r.release = b;
            break;
        }
        out.push_back(r);
    }
    return out;
}
#else
std::vector<SerialPortRecord> systemSerialPorts(const DevicePlaces& places) {
    std::vector<SerialPortRecord> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortRecord r;
        r.device = info.systemLocation();
        const QString stable = stableDeviceName(r.device, places.byId);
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

const line::AdapterProfile* adapterOf(const SerialPortRecord& port) {
    if (const line::AdapterProfile* byDriver = line::adapterOfDriver(port.driver.toStdString())) {
        return byDriver;
    }
    return port.vendorId ? line::adapterOfUsbVendor(*port.vendorId) : nullptr;
}

const line::AdapterProfile* adapterOfDevice(const QString& device, const DevicePlaces& places) {
    const QString real = realDevicePath(device);
    for (const SerialPortRecord& r : systemSerialPorts(places)) {
        if (realDevicePath(r.device) == real) return adapterOf(r);
    }
    return nullptr;
}

}  // namespace serial
