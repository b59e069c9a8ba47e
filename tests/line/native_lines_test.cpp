/*
 * Checks two platform tables: what an errno value says about the port, on POSIX builds, and which
 * device names stand for the first four serial ports, on every build.
 */
#include "line/native_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "line/port_names.h"

#if !defined(_WIN32)
#include <errno.h>
#endif

namespace {

using line::LineOutcome;

#if !defined(_WIN32)
TEST(NativeLines, ErrorsSayWhetherTheDeviceHasGone) {
    struct Case {
        int error;
        LineOutcome outcome;
    };
    for (const Case& c :
         {Case{EIO, LineOutcome::DeviceGone}, Case{ENXIO, LineOutcome::DeviceGone},
          Case{ENODEV, LineOutcome::DeviceGone}, Case{ENOTTY, LineOutcome::NoModemLines},
          Case{EAGAIN, LineOutcome::Failed}, Case{EPERM, LineOutcome::Failed}}) {
        // The error number is printed on a mismatch, as the outcome alone would not tell which
        // case failed.
        EXPECT_EQ(line::outcomeOfError(c.error), c.outcome) << c.error;
    }
}
#endif

// Compared as text only: nothing here opens a device.
TEST(PortNames, ComOneToFourAreThePlatformsFirstFourSerialPorts) {
    // The tables hold char pointers, and comparing those would compare addresses. Each name gets a
    // space after it, hence the one ending the expected strings.
    const auto text = [](const std::array<const char*, 4>& table) {
        std::string out;
        for (const char* device : table) out += std::string(device) + " ";
        return out;
    };
    EXPECT_EQ(text(line::kPosixSerialDevices), "/dev/ttyS0 /dev/ttyS1 /dev/ttyS2 /dev/ttyS3 ");
    EXPECT_EQ(text(line::kWindowsSerialDevices), "COM1 COM2 COM3 COM4 ");
#if defined(_WIN32)
    EXPECT_EQ(text(line::defaultSerialDevices()), text(line::kWindowsSerialDevices));
#else
    EXPECT_EQ(text(line::defaultSerialDevices()), text(line::kPosixSerialDevices));
#endif
}

}  // namespace
