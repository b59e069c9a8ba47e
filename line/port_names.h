#pragma once

#include <array>
#include <string>

namespace line {

// The devices behind COM1..COM4 unless told otherwise: the platform's first four serial ports.
inline constexpr std::array<const char*, 4> kPosixSerialDevices{"/dev/ttyS0", "/dev/ttyS1",
                                                                "/dev/ttyS2", "/dev/ttyS3"};
inline constexpr std::array<const char*, 4> kWindowsSerialDevices{"COM1", "COM2", "COM3", "COM4"};

// This platform's table.
constexpr const std::array<const char*, 4>& defaultSerialDevices() {
#if defined(_WIN32)
    return kWindowsSerialDevices;
#else
    return kPosixSerialDevices;
#endif
}

}  // namespace line
