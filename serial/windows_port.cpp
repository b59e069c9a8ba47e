/*
 * Opens a COM port through Win32 calls and sets it to 9600 8N1 with the handshakes off. The result
 * carries either an open handle or a failure text: each failing path returns with the handle still
 * null and nothing left open. The caller keeps the handle and gives it to closeWindowsPort when
 * done.
 */
#include "serial/windows_port.h"

#include <windows.h>

#include "serial/open_failure.h"

namespace serial {
namespace {

// The system allocates the message buffer, so it goes back through LocalFree. A code without a
// message becomes "error N"; "Access is denied.\r\n" loses its line break and full stop.
std::string systemText(DWORD error) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string out = n > 0 && text ? std::string(text, n) : "error " + std::to_string(error);
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) {
        out.pop_back();
    }
    return out;
}

}  // namespace

WindowsPort openWindowsPort(const std::string& device) {
    WindowsPort port;
    // "COM7" becomes "\\.\COM7"; a name that already has the prefix stays as it is. Windows finds
    // COM10 and above only in this form.
    const std::string path = device.rfind("\\\\.\\", 0) == 0 ? device : "\\\\.\\" + device;
    const std::wstring wide(path.begin(), path.end());
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0 /* exclusive */, nullptr,
                           OPEN_EXISTING, 0 /* no overlapped I/O */, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        OpenError kind = OpenError::Other;
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            kind = OpenError::NotFound;
        } else if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
            kind = OpenError::Busy;  // Windows opens a COM port for one program at a time
        }
        port.failure = openFailureText(device, kind, systemText(error), "");
        return port;
    }
    // The current settings are read first, so that fields not set below keep the driver's values.
    // DCBlength must be filled in before the call.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    bool configured = GetCommState(h, &dcb) != 0;
    if (configured) {
        dcb.BaudRate = CBR_9600;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fParity = FALSE;
        dcb.fOutxCtsFlow = FALSE;  // CTS is the bus's SDA read back, not a handshake
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;  // DTR is SDA, RTS is SCL: ours alone
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        configured = SetCommState(h, &dcb) != 0;
    }
    if (!configured) {
        // The error is read before CloseHandle, which could overwrite it.
        const DWORD error = GetLastError();
        CloseHandle(h);
        port.failure = openFailureText(device, OpenError::Other, systemText(error), "");
        return port;
    }
    port.handle = h;
    return port;
}

void closeWindowsPort(NativeHandle handle) {
    if (handle) CloseHandle(handle);
}

}  // namespace serial
