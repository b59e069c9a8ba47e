#pragma once

#include <string>

#include "serial/native_lines.h"

namespace serial {

// A COM port opened natively on Windows: CreateFileW on \\.\COMn, exclusive, no overlapped I/O,
// 9600 8N1 with DTR and RTS under the program's control alone (no handshake drives them). The
// bench reads no data, so it needs none of Qt Serial Port's event machinery, whose open was seen
// to hang under Wine on a pseudo-terminal.
struct WindowsPort {
    NativeHandle handle = nullptr;  // nullptr: did not open
    std::string failure;            // why not, for a person (open_failure.h's wording)
};

// `device` as the user names it: "COM7", or a full "\\.\COM7".
WindowsPort openWindowsPort(const std::string& device);
void closeWindowsPort(NativeHandle handle);

}  // namespace serial
