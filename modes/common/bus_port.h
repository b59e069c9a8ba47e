#pragma once

#include <optional>
#include <string>

#include "line/line_interface.h"
#include "receiver/port_session.h"

namespace modes {

// The port of a mode that talks on the bus, opened and looked at before anything is sent.
struct BusPort {
    receiver::PortSession session;
    int status = 0;       // 0 ready, 1 its CTS does not follow SDA, 2 no port or no serial port
    std::string message;  // for standard error where the status is not 0

    // Where the bus cannot be used: its status and message into `result` (a mode's outcome with
    // `status` and `message`), and true.
    template <typename Result>
    bool refuses(Result& result) const {
        if (status == 0) return false;
        result.status = status;
        result.message = message;
        return true;
    }
    // "COM2's device went away<when> (adapter unplugged or the device hung up)".
    std::string wentAwayLine(const std::string& when = {}) const;
};

// Opens the port named, or as the window does (COM2, else COM1), and says what keeps the bus
// from being read on it: no port opened (2), a device without modem lines (2: it is no serial
// port), a CTS that does not follow SDA as measured at the open (1: a failed check).
BusPort openBusPort(line::LineInterface& line, std::optional<int> port);

// "COM2 did not open (see --probe)", "COM2 and COM1 did not open (see --probe)".
std::string notOpenedLine(std::optional<int> port);

}  // namespace modes
