#pragma once

#include <string>

namespace serial {

// Why a serial port did not open, as far as a person can do something about it.
enum class OpenError {
    NotFound,          // no such device: not plugged in, or misnamed
    PermissionDenied,  // this user may not open it
    Busy,              // another program (or this one) holds it
    Other,
};

// One line for a person: the device, what the system said and the usual fix, e.g.
//   "/dev/ttyUSB0: Permission denied; the user may not open it: add the user to the dialout
//    group (sudo adduser $USER dialout), then log in again"
// `holder` names who has a busy device ("minicom (pid 4242)"), empty when that is unknown.
std::string openFailureText(const std::string& device, OpenError error,
                            const std::string& systemText, const std::string& holder);

// Who has the device at `realPath` open: "minicom (pid 4242)" for the first process found with a
// descriptor on it, empty when none can be seen (another user's process, or no /proc).
std::string deviceHolder(const std::string& realPath);

}  // namespace serial
