// FTDI chips as sysfs shows them: the chip behind a tty, a chip named by serial number or place
// on the bus, and the adapters that are no FTDI chip or one without synchronous bit-bang.
#include "serial/ftdi_devices.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_sysfs.h"

namespace {

using testing_support::FakeSysfs;

struct Expected {
    const char* chip;  // nullptr: an FTDI chip the bench cannot run in bit-bang
    int bus, address, usbInterface;
    const char* serial;
    const char* busPath;
    const char* tty;
    const char* node;
};

void expectDevice(const std::optional<serial::FtdiDevice>& d, const Expected& e) {
    ASSERT_TRUE(d);
    if (e.chip) {
        ASSERT_NE(d->chip, nullptr);
        EXPECT_STREQ(d->chip->name, e.chip);
    } else {
        EXPECT_EQ(d->chip, nullptr);
    }
    EXPECT_EQ(d->bus, e.bus);
    EXPECT_EQ(d->address, e.address);
    EXPECT_EQ(d->usbInterface, e.usbInterface);
    EXPECT_EQ(d->serial, e.serial);
    EXPECT_EQ(d->busPath, e.busPath);
    EXPECT_EQ(d->tty, e.tty);
    EXPECT_EQ(d->usbNode(), e.node);
}

constexpr Expected kFt232r{
    "FT232R", 1, 5, 0, "A50285BI", "1-4.2", "/dev/ttyUSB0", "/dev/bus/usb/001/005"};
constexpr Expected kFt2232hB{
    "FT2232H", 1, 7, 1, "FT2232SER", "1-5", "/dev/ttyUSB2", "/dev/bus/usb/001/007"};
constexpr Expected kUnbound{"FT232H", 2, 3, 0, "UNBOUND", "2-1", "", "/dev/bus/usb/002/003"};
constexpr Expected kBm{nullptr, 1, 9, 0, "OLDBM", "1-6", "/dev/ttyUSB3", "/dev/bus/usb/001/009"};

TEST(FtdiDevices, TheChipBehindATtyAndNothingBehindAnotherAdapter) {
    FakeSysfs sys;
    testing_support::plugBenchAdapters(sys);
    expectDevice(serial::ftdiDeviceOfTty("/dev/ttyUSB0", sys.root()), kFt232r);
    expectDevice(serial::ftdiDeviceOfTty("/dev/ttyUSB2", sys.root()), kFt2232hB);
    expectDevice(serial::ftdiDeviceOfTty("/dev/ttyUSB3", sys.root()), kBm);
    for (const char* other : {"/dev/ttyUSB4", "/dev/ttyUSB9", "/dev/ttyACM0", "COM2", ""}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(serial::ftdiDeviceOfTty(other, sys.root()));
    }
}

TEST(FtdiDevices, AChipNamedBySerialNumberOrPlaceAndPort) {
    FakeSysfs sys;
    testing_support::plugBenchAdapters(sys);
    const struct {
        const char* name;
        const Expected* device;
    } rows[] = {
        {"A50285BI", &kFt232r},   {"1-4.2", &kFt232r},
        {"A50285BI:A", &kFt232r}, {"FT2232SER:B", &kFt2232hB},
        {"1-5:B", &kFt2232hB},    {"UNBOUND", &kUnbound},  // bit-bang needs no tty
        {"A50285BI:B", nullptr},                           // a one-port chip
        {"FT2232SER:E", nullptr}, {"1-7", nullptr},        // the CP210x
        {"nobody", nullptr},      {"", nullptr},
        {":B", nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto d = serial::ftdiDeviceNamed(r.name, sys.root());
        if (r.device) {
            expectDevice(d, *r.device);
        } else {
            EXPECT_FALSE(d);
        }
    }
    EXPECT_EQ(serial::ftdiDevices(sys.root()).size(), 5u) << "every FTDI port, bound or not";
    EXPECT_EQ(serial::ftdiName("ftdi:1-5:B"), "1-5:B");
    EXPECT_FALSE(serial::ftdiName("/dev/ttyUSB0"));
    // As --port gives them: a chip there is remembered, one that is not is used for the run.
    EXPECT_TRUE(serial::checkFtdiName("ftdi:FT2232SER:B", sys.root())->there);
    EXPECT_FALSE(serial::checkFtdiName("ftdi:nobody", sys.root())->there);
    EXPECT_FALSE(serial::checkFtdiName("ftdi::B", sys.root())->error.empty());
    EXPECT_FALSE(serial::checkFtdiName("/dev/ttyUSB0", sys.root()));
}

}  // namespace
