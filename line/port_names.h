#pragma once

#include <array>
#include <string>

namespace line {

// The ports the bench maps: COM1 to COM4.
inline constexpr int kPortCount = 4;
using SerialDevices = std::array<const char*, kPortCount>;

// The devices behind COM1..COM4 unless told otherwise: the platform's first four serial ports.
inline constexpr SerialDevices kPosixSerialDevices{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2",
                                                   "/dev/ttyS3"};
inline constexpr SerialDevices kWindowsSerialDevices{"COM1", "COM2", "COM3", "COM4"};

// This platform's table.
constexpr const SerialDevices& defaultSerialDevices() {
#if defined(_WIN32)
    return kWindowsSerialDevices;
#else
    return kPosixSerialDevices;
#endif
}

}  // namespace line
