/*
 * Decides at each open whether a COM port runs through an FTDI chip in bit-bang or through the
 * serial line. OPENCOM closes what was open, looks up the mapped device and tries bit-bang first;
 * a device that is not named with "ftdi:" then falls back to serial_. A non-null ftdi_ is the
 * state that routes later line calls, so it may stay set only after a successful open. It is built
 * on *driver_, so driver_ is made first and released last.
 */
#include "serial/port_line.h"

#include <cstdio>

#include "line/adapters.h"
#include "line/port_text.h"
#include "serial/ftdi_devices.h"
#include "serial/port_list.h"
#if defined(BENCH_HAVE_LIBFTDI)
#include "serial/libftdi_driver.h"
#elif defined(_WIN32)
#include <QSerialPortInfo>

#include "serial/ftd2xx_driver.h"
#endif

namespace serial {

bool PortLine::bitBangBuilt() {
#ifdef BENCH_HAVE_LIBFTDI
    return true;
#else
    return false;
#endif
}

PortLine::Say PortLine::toStandardError(const char* program) {
    // Keeps the pointer, not a copy of the text: `program` must outlive the returned function.
    return [program](const std::string& line) {
        std::fprintf(stderr, "%s: %s\n", program, line.c_str());
    };
}

std::unique_ptr<line::FtdiDriver> PortLine::systemDriver(const line::FtdiChipType& chip,
                                                         const std::string& sysRoot,
                                                         std::string& why) {
#if defined(BENCH_HAVE_LIBFTDI)
    (void)why;
    return std::make_unique<LibFtdiDriver>(chip, sysRoot);
#elif defined(_WIN32)
    (void)chip;
    (void)sysRoot;
    if (!Ftd2xxDriver::available(why)) return nullptr;
    return std::make_unique<Ftd2xxDriver>();
#else
    (void)chip;
    (void)sysRoot;
    why = "this build has no bit-bang backend (libftdi1)";
    return nullptr;
#endif
}

PortLine::PortLine(SerialLine::PortMap map, Say say, std::string sysRoot, MakeDriver makeDriver)
    : serial_(std::move(map)),
      say_(std::move(say)),
      sysRoot_(std::move(sysRoot)),
      makeDriver_(std::move(makeDriver)) {
    if (!makeDriver_) {
        // Copies the root into the function, so it does not depend on this object.
        makeDriver_ = [root = sysRoot_](const line::FtdiChipType& chip, std::string& why) {
            return systemDriver(chip, root, why);
        };
    }
}

PortLine::~PortLine() {
    CLOSECOM();
}

std::string PortLine::busPriority() const {
    return bitBang() ? "none needed (the chip clocks the bus itself)" : serial_.busPriority();
}

// failure_ is set for named chips alone and cleared by each OPENCOM, so an old one cannot hide the
// serial line's reason.
std::string PortLine::openFailure() const {
    return failure_.empty() ? serial_.openFailure() : failure_;
}

const line::AdapterProfile* PortLine::adapterOf(int port) const {
    // Ports count from 1 and bitBangPort() gives 0 for none, so a valid port cannot match by
    // accident. COM1 is entry 0 of the map.
    if (bitBangPort() == port) return &line::kFtdiBitBang;
    return adapterOfDevice(serial_.portMap()[static_cast<std::size_t>(port - 1)]);
}

void PortLine::sayOnce(int port, const std::string& text) {
    const std::string line = line::portName(port) + ": " + text;
    // The key is the whole line, port name included: reopening COM2 with the same result stays
    // quiet, while a new reason, or the same one on COM3, is said.
    if (told_.insert(line).second) say_(line);
}

std::int16_t PortLine::OPENCOM(const char* portText) {
    // Has to come before anything changes ftdi_, which tells CLOSECOM which of the two paths is
    // open.
    CLOSECOM();
    failure_.clear();
    const std::optional<int> port = portText ? line::portNumber(portText) : std::nullopt;
    // Null or unreadable text goes to serial_ too, which closes, resets its state and returns 0.
    if (!port) return serial_.OPENCOM(portText);
    const std::string device = serial_.portMap()[static_cast<std::size_t>(*port - 1)].toStdString();
    if (const std::optional<std::string> named = ftdiName(device)) {
        // A named chip has no tty to fall back to, so failure ends here with the reason in
        // failure_.
        return openBitBang(*port, portText, true, *named) ? 1 : 0;
    }
    if (openBitBang(*port, portText, false, device)) return 1;
    return serial_.OPENCOM(portText);
}

std::optional<FtdiDevice> PortLine::deviceFor(bool named, const std::string& what) const {
#if defined(_WIN32)
    // No sysfs: the library opens a chip by the serial number it knows, and says its type once
    // it is open. A COM port of FTDI's driver is known by its USB vendor, its serial number the
    // one the driver gives it.
    FtdiDevice d;
    if (named) {
        const FtdiNameParts parts = ftdiNameParts(what);
        d.serial = parts.name;
        d.usbInterface = parts.usbInterface;
    } else {
        const QSerialPortInfo info(QString::fromStdString(what));
        if (!info.hasVendorIdentifier() || info.vendorIdentifier() != line::kFtdiVendor) {
            return std::nullopt;
        }
        d.serial = info.serialNumber().toStdString();
    }
    // The serial number is the key the chip is opened by; without one there is nothing to look
    // for.
    if (d.serial.empty()) return std::nullopt;
    return d;
#else
    return named ? ftdiDeviceNamed(what, sysRoot_) : ftdiDeviceOfTty(what, sysRoot_);
#endif
}

bool PortLine::openBitBang(int port, const char* portText, bool named, const std::string& what) {
    const std::optional<FtdiDevice> device = deviceFor(named, what);
    if (!device) {
        // An unnamed device without an FTDI chip is the ordinary case, so it goes to the serial
        // path without a message.
        if (named) failure_ = "no FTDI chip \"" + what + "\" on the USB bus";
        return false;
    }
    std::string chipName = device->chip ? device->chip->name : "chip";
    // Returns false so that each failing step can return it directly; a named chip's reason is
    // stored for openFailure(), another's is said once.
    const auto refuse = [&](const std::string& why) {
        if (named) {
            failure_ = "FTDI " + chipName + " \"" + what + "\": " + why;
        } else {
            sayOnce(port, "FTDI " + chipName + ", serial path: " + why);
        }
        return false;
    };
#if defined(_WIN32)
    // The type comes with the open; until then the smallest buffers.
    const line::FtdiChipType& type = device->chip ? *device->chip : line::kFtdiChips[0];
#else
    if (!device->chip) return refuse("a chip without synchronous bit-bang");
    const line::FtdiChipType& type = *device->chip;
#endif
    std::string why;
    driver_ = makeDriver_(type, why);
    if (!driver_) return refuse(why);
    ftdi_ = std::make_unique<line::FtdiLine>(*driver_, port, device->where());
    if (ftdi_->OPENCOM(portText) == 0) {
        // The reason is copied before the line that holds it is destroyed. Both pointers are then
        // cleared, or active() would keep sending calls to a line that did not open.
        why = ftdi_->openFailure();
        ftdi_.reset();
        driver_.reset();
        return refuse(why);
    }
    if (!device->chip) chipName = driver_->chip().name;  // the type the open found
    // CLOSECOM leaves this number standing; bitBangPort() ignores it once ftdi_ is gone.
    port_ = port;
    sayOnce(port, "FTDI " + chipName + ", bit-bang");
    return true;
}

void PortLine::CLOSECOM() {
    // One path at most is open, because OPENCOM closes first and then opens one of them, so
    // serial_ needs no closing here.
    if (bitBang()) {
        ftdi_->CLOSECOM();
        ftdi_.reset();
        driver_.reset();
        return;
    }
    serial_.CLOSECOM();
}

}  // namespace serial
