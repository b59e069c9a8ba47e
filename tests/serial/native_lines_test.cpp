/*
 * Pins down how the native line layer turns a system error code into a LineOutcome, and which
 * device names the port tables hold. The platform macro picks the errno table or the Windows one,
 * so a build compiles just its own codes. The Windows branch also makes real line calls on handles
 * that are no port, while the name checks compare strings alone and run on both platforms. The
 * tests share no state and can run in any order.
 */
#include "serial/native_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "line/port_names.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#endif

namespace {

using serial::LineOutcome;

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
        // The code is streamed because all rows share this line, and a failure would otherwise not
        // tell which one broke.
        EXPECT_EQ(serial::outcomeOfError(c.error), c.outcome) << c.error;
    }
}
#endif

#if defined(_WIN32)
TEST(NativeLines, WindowsErrorsSayWhetherTheDeviceHasGone) {
    struct Case {
        DWORD error;
        LineOutcome outcome;
    };
    for (const Case& c : {Case{ERROR_DEVICE_REMOVED, LineOutcome::DeviceGone},
                          Case{ERROR_BAD_COMMAND, LineOutcome::DeviceGone},
                          Case{ERROR_ACCESS_DENIED, LineOutcome::DeviceGone},
                          Case{ERROR_INVALID_HANDLE, LineOutcome::DeviceGone},
                          Case{ERROR_INVALID_FUNCTION, LineOutcome::NoModemLines},
                          Case{ERROR_IO_PENDING, LineOutcome::Failed}}) {
        EXPECT_EQ(serial::outcomeOfError(c.error), c.outcome) << c.error;
    }
}

// What the system answers for handles that are no serial port: a closed one, and a file.
TEST(NativeLines, WindowsLineCallsOnHandlesThatAreNoPort) {
    // Starts as true so that the check below proves readCts cleared it, though the call failed.
    bool cts = true;
    EXPECT_EQ(serial::setModemLine(INVALID_HANDLE_VALUE, serial::ModemLine::Dtr, true),
              LineOutcome::DeviceGone);
    EXPECT_EQ(serial::readCts(INVALID_HANDLE_VALUE, cts), LineOutcome::DeviceGone);
    EXPECT_FALSE(cts);

    char path[MAX_PATH];
    char dir[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, dir), 0u);
    // A unique number of 0 makes Windows pick a free name and create the file, which is why
    // OPEN_EXISTING finds it below.
    ASSERT_NE(GetTempFileNameA(dir, "bch", 0, path), 0u);
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Windows answers "no such function" (no modem lines), Wine "invalid handle" (gone): never
    // done.
    EXPECT_NE(serial::setBreak(file, true), LineOutcome::Done);
    CloseHandle(file);
}
#endif

// The device names compared as text only: nothing here opens, stats or lists a device (the
// machine's own /dev/ttyS0 may be its console).
TEST(PortNames, ComOneToFourAreThePlatformsFirstFourSerialPorts) {
    // Joins the names in table order with a space after each, so one string comparison catches a
    // wrong name, order or count.
    const auto text = [](const line::SerialDevices& table) {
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
