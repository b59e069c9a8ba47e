#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

// A sysfs tree in a temporary folder with the USB serial adapters a bench may have plugged in,
// laid out as Linux lays out its own: the device with its ids and numbers, an interface per
// port, the tty below its interface, /sys/class/tty and /sys/bus/usb/devices as links.
class FakeSysfs {
  public:
    struct Usb {
        std::string busPath;  // "1-4.2"
        int vendor;
        int product;
        int bcdDevice;
        int busnum;
        int devnum;
        std::string serial;  // empty: no serial attribute
    };

    FakeSysfs() : root_(dir_.path().toStdString()) {}
    std::string root() const { return root_.string(); }

    // A USB device; interfaces follow with `port`.
    void device(const Usb& u) {
        usb_ = root_ / "devices/pci0000:00/0000:00:14.0/usb1" / u.busPath;
        std::filesystem::create_directories(usb_);
        write(usb_ / "idVendor", hex(u.vendor));
        write(usb_ / "idProduct", hex(u.product));
        write(usb_ / "bcdDevice", hex(u.bcdDevice));
        write(usb_ / "busnum", std::to_string(u.busnum));
        write(usb_ / "devnum", std::to_string(u.devnum));
        if (!u.serial.empty()) write(usb_ / "serial", u.serial);
        link(root_ / "bus/usb/devices" / u.busPath, usb_);
    }
    // The last device's interface `number`, with the tty the kernel's driver made of it (empty:
    // none, the driver let go of it).
    void port(int number, const std::string& tty) {
        const std::string name = usb_.filename().string() + ":1." + std::to_string(number);
        const std::filesystem::path dir = usb_ / name;
        std::filesystem::create_directories(dir);
        write(dir / "bInterfaceNumber", "0" + std::to_string(number));
        link(root_ / "bus/usb/devices" / name, dir);
        if (tty.empty()) return;
        std::filesystem::create_directories(dir / tty);
        std::filesystem::create_directories(root_ / "class/tty" / tty);
        link(root_ / "class/tty" / tty / "device", dir / tty);
    }

  private:
    static std::string hex(int v) {
        char text[8];
        std::snprintf(text, sizeof text, "%04x", v);
        return text;
    }
    static void write(const std::filesystem::path& file, const std::string& value) {
        std::ofstream(file) << value << '\n';
    }
    static void link(const std::filesystem::path& at, const std::filesystem::path& to) {
        std::filesystem::create_directories(at.parent_path());
        std::filesystem::create_directory_symlink(to, at);
    }

    QTemporaryDir dir_;
    std::filesystem::path root_;
    std::filesystem::path usb_;
};

// The bench's adapters: an FT232R, an FT2232H with both ports, an FTDI chip whose driver has
// let it go, an FT232BM (no synchronous bit-bang), a CP210x.
inline void plugBenchAdapters(FakeSysfs& sys) {
    sys.device({"1-4.2", 0x0403, 0x6001, 0x0600, 1, 5, "A50285BI"});
    sys.port(0, "ttyUSB0");
    sys.device({"1-5", 0x0403, 0x6010, 0x0700, 1, 7, "FT2232SER"});
    sys.port(0, "ttyUSB1");
    sys.port(1, "ttyUSB2");
    sys.device({"2-1", 0x0403, 0x6014, 0x0900, 2, 3, "UNBOUND"});
    sys.port(0, "");
    sys.device({"1-6", 0x0403, 0x6001, 0x0400, 1, 9, "OLDBM"});
    sys.port(0, "ttyUSB3");
    sys.device({"1-7", 0x10c4, 0xea60, 0x0100, 1, 11, "0001"});
    sys.port(0, "ttyUSB4");
}

}  // namespace testing_support
