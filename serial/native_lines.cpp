#include "serial/native_lines.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#include <sys/ioctl.h>
#include <termios.h>
#endif

namespace serial {

#if defined(_WIN32)

LineOutcome outcomeOfError(std::int64_t error) {
    switch (error) {
        // What a USB serial driver answers once its device has been pulled.
        case ERROR_BAD_COMMAND:
        case ERROR_DEVICE_REMOVED:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_GEN_FAILURE:
        case ERROR_OPERATION_ABORTED:
        case ERROR_ACCESS_DENIED:
        case ERROR_INVALID_HANDLE:
        case ERROR_FILE_NOT_FOUND:
            return LineOutcome::DeviceGone;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return LineOutcome::NoModemLines;
        default:
            return LineOutcome::Failed;
    }
}

namespace {
LineOutcome escape(NativeHandle device, DWORD function) {
    if (EscapeCommFunction(device, function)) return LineOutcome::Done;
    return outcomeOfError(static_cast<std::int64_t>(GetLastError()));
}
}  // namespace

LineOutcome setModemLine(NativeHandle device, ModemLine which, bool on) {
    if (which == ModemLine::Dtr) return escape(device, on ? SETDTR : CLRDTR);
    return escape(device, on ? SETRTS : CLRRTS);
}

LineOutcome setBreak(NativeHandle device, bool on) {
    return escape(device, on ? SETBREAK : CLRBREAK);
}

LineOutcome readCts(NativeHandle device, bool& on) {
    on = false;
    DWORD status = 0;
    if (!GetCommModemStatus(device, &status)) {
        return outcomeOfError(static_cast<std::int64_t>(GetLastError()));
    }
    on = (status & MS_CTS_ON) != 0;
    return LineOutcome::Done;
}

#else

LineOutcome outcomeOfError(std::int64_t error) {
    switch (error) {
        case EIO:    // a hung-up terminal: the adapter was pulled, the far end went away
        case ENXIO:  // the device node outlived its device
        case ENODEV:
        case EBADF:  // the descriptor was closed under us
            return LineOutcome::DeviceGone;
        case ENOTTY:  // no modem lines to switch (a pseudo-terminal)
        case EINVAL:
            return LineOutcome::NoModemLines;
        default:
            return LineOutcome::Failed;
    }
}

namespace {
// One ioctl; a signal that arrives during it gets the call repeated, not reported.
LineOutcome request(NativeHandle device, unsigned long what, int* argument) {
    int rc = 0;
    do {
        rc = argument ? ::ioctl(device, what, argument) : ::ioctl(device, what);
    } while (rc == -1 && errno == EINTR);
    return rc == 0 ? LineOutcome::Done : outcomeOfError(errno);
}
}  // namespace

LineOutcome setModemLine(NativeHandle device, ModemLine which, bool on) {
    int bit = which == ModemLine::Dtr ? TIOCM_DTR : TIOCM_RTS;
    return request(device, on ? TIOCMBIS : TIOCMBIC, &bit);
}

LineOutcome setBreak(NativeHandle device, bool on) {
    return request(device, on ? TIOCSBRK : TIOCCBRK, nullptr);
}

LineOutcome readCts(NativeHandle device, bool& on) {
    on = false;
    int bits = 0;
    const LineOutcome outcome = request(device, TIOCMGET, &bits);
    if (outcome == LineOutcome::Done) on = (bits & TIOCM_CTS) != 0;
    return outcome;
}

#endif

}  // namespace serial
