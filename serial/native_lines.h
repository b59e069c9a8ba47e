#pragma once

#include <cstdint>

namespace serial {

// The open serial device as the OS knows it: a file descriptor on POSIX systems, a HANDLE on
// Windows.
#if defined(_WIN32)
using NativeHandle = void*;
#else
using NativeHandle = int;
#endif

// What one line call did on the device.
enum class LineOutcome {
    Done,
    NoModemLines,  // the device has no modem lines (a pseudo-terminal): harmless, nothing changed
    DeviceGone,    // unplugged or hung up: the port is of no further use
    Failed,        // anything else; the call changed nothing
};

enum class ModemLine { Dtr, Rts };

// The port's lines straight through the OS, exactly one system call each:
//   POSIX:   ioctl TIOCMBIS / TIOCMBIC with TIOCM_DTR or TIOCM_RTS, TIOCSBRK / TIOCCBRK,
//            TIOCMGET and its TIOCM_CTS bit;
//   Windows: EscapeCommFunction (SETDTR/CLRDTR, SETRTS/CLRRTS, SETBREAK/CLRBREAK) and
//            GetCommModemStatus (MS_CTS_ON).
// No state is kept, so nothing is read back before a line is set.
LineOutcome setModemLine(NativeHandle device, ModemLine which, bool on);
// Holds TXD in the break (space) state while `on`, i.e. the receiver in reset.
LineOutcome setBreak(NativeHandle device, bool on);
// `on` is the CTS input as it stands; left false unless the call succeeded.
LineOutcome readCts(NativeHandle device, bool& on);

// What an OS error code (errno, or GetLastError() on Windows) from one of the calls above means.
LineOutcome outcomeOfError(std::int64_t error);

}  // namespace serial
