#include "serial/libftdi_driver.h"

#include <ftdi.h>

#include "serial/ftdi_devices.h"

namespace serial {
namespace {

// What libusb says when the device node may not be opened (LIBUSB_ERROR_ACCESS), as libftdi
// passes it on from its open.
constexpr int kNoAccess = -3;
// Bulk transfers that bring nothing give up after this long, ms: a chip gone quiet, not a slow one.
constexpr int kTransferTimeoutMs = 1000;

}  // namespace

LibFtdiDriver::LibFtdiDriver(const line::FtdiChipType& chip, std::string sysRoot)
    : chip_(chip), sysRoot_(std::move(sysRoot)) {}

LibFtdiDriver::~LibFtdiDriver() {
    close();
}

bool LibFtdiDriver::check(int result, const char* what) {
    if (result >= 0) return true;
    error_ = std::string(what) + ": " + (ftdi_ ? ftdi_get_error_string(ftdi_) : "no context");
    return false;
}

bool LibFtdiDriver::open(const line::FtdiAddress& which) {
    close();
    error_.clear();
    const std::optional<FtdiDevice> device = ftdiDeviceAt(which, sysRoot_);
    if (!device) {
        error_ = "no FTDI chip " + (which.serial.empty() ? which.busPath : which.serial) +
                 " on the USB bus";
        return false;
    }
    ftdi_ = ftdi_new();
    if (!ftdi_) {
        error_ = "libftdi could not start";
        return false;
    }
    // No setter for it in libftdi 1.5: set before the open. Its default unbinds ftdi_sio for
    // good; this one binds it again at ftdi_usb_close.
    ftdi_->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    ftdi_->usb_read_timeout = kTransferTimeoutMs;
    ftdi_->usb_write_timeout = kTransferTimeoutMs;
    const auto port = static_cast<ftdi_interface>(INTERFACE_A + device->usbInterface);
    if (!check(ftdi_set_interface(ftdi_, port), "choosing the chip's port")) return false;
    const int opened = ftdi_usb_open_bus_addr(ftdi_, static_cast<std::uint8_t>(device->bus),
                                              static_cast<std::uint8_t>(device->address));
    if (opened < 0) {
        if (opened == kNoAccess ||
            std::string(ftdi_get_error_string(ftdi_)).find("ccess") != std::string::npos) {
            error_ = "no permission to open " + device->usbNode() +
                     ": the package's udev rule (/usr/lib/udev/rules.d/"
                     "60-si4735-bench-ftdi.rules) gives the dialout group the FTDI chips; "
                     "plug the adapter in again after installing it";
        } else {
            check(opened, "opening the chip");
        }
        ftdi_free(ftdi_);
        ftdi_ = nullptr;
        return false;
    }
    open_ = true;
    return true;
}

bool LibFtdiDriver::setBitBang(bool on, std::uint8_t outputs) {
    if (!open_) return false;
    return check(ftdi_set_bitmode(ftdi_, on ? outputs : 0, on ? BITMODE_SYNCBB : BITMODE_RESET),
                 "setting the bit mode");
}

bool LibFtdiDriver::setBaudRate(int baud) {
    return open_ && check(ftdi_set_baudrate(ftdi_, baud), "setting the clock");
}

bool LibFtdiDriver::setLatencyTimer(int ms) {
    return open_ && check(ftdi_set_latency_timer(ftdi_, static_cast<unsigned char>(ms)),
                          "setting the latency timer");
}

bool LibFtdiDriver::purgeReceive() {
    return open_ && check(ftdi_tciflush(ftdi_), "dropping old read-back");
}

int LibFtdiDriver::write(const std::uint8_t* data, int size) {
    if (!open_) return -1;
    const int n = ftdi_write_data(ftdi_, data, size);
    if (n < 0) check(n, "writing");
    return n;
}

int LibFtdiDriver::read(std::uint8_t* data, int size) {
    if (!open_) return -1;
    const int n = ftdi_read_data(ftdi_, data, size);
    if (n < 0) check(n, "reading");
    return n;
}

void LibFtdiDriver::close() {
    if (!ftdi_) return;
    // Closing gives ftdi_sio the chip back (the detach mode above) in whatever mode it is in.
    if (open_) ftdi_usb_close(ftdi_);
    ftdi_free(ftdi_);
    ftdi_ = nullptr;
    open_ = false;
}

}  // namespace serial
