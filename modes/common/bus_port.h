#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "line/line_interface.h"
#include "receiver/band_startup.h"
#include "receiver/port_session.h"

namespace modes {

// How a mode's run ended. The value is the program's exit status.
enum ExitStatus : int {
    kDone = 0,    // every check passed, every step was taken
    kFailed = 1,  // a check failed; the chip refused, did not answer or went away; stopped early
    kNoPort = 2,  // bad arguments, or no port (no serial port) to run on
};

// What a mode on the bus gives back: how it ended and, where it did not end kDone, one line for
// standard error. A mode's own result adds what it found.
struct BusOutcome {
    ExitStatus status = kDone;
    std::string message;
};

// What a mode on the bus is given besides its own plan. The recorders (--vcd, --log) already sit
// in the line it is handed.
struct BusSetup {
    std::optional<int> port;  // COMn; none: COM2, else COM1 (line::portsToTry)
    receiver::PaceOf paceOf;  // the pace of the port as it opens; none: the standard one
    std::function<bool()> stopRequested = [] { return false; };
    // What a reset or a band's start had to do otherwise (a port that refuses a break).
    receiver::Notice notice = [](const std::string&) {};
};

// "program: message" on `err` where the outcome has a message; gives the exit status.
int reportOutcome(std::ostream& err, const std::string& program, const BusOutcome& outcome);

// The port of a mode that talks on the bus, opened and looked at before anything is sent.
struct BusPort {
    receiver::PortSession session;
    BusOutcome opening;  // kNoPort: no port or no serial port; kFailed: its CTS does not follow

    // Where the bus cannot be used: how the opening ended into `outcome`, and true.
    bool refuses(BusOutcome& outcome) const;
    // Where the port's device has gone (an adapter pulled, a device hung up): kFailed and "COM2's
    // device went away<when> (adapter unplugged or the device hung up)" into `outcome`, and true.
    bool wentAway(BusOutcome& outcome, const std::string& when = {}) const;
    std::string wentAwayLine(const std::string& when = {}) const;
};

// Opens the port named, or as the window does (COM2, else COM1), and says what keeps the bus
// from being read on it: no port opened (kNoPort), a device without modem lines (kNoPort: it is
// no serial port), a CTS that does not follow SDA as measured at the open (kFailed: a check).
// Where the bus can be used, it runs at the real-time priority the line gets until the port is
// let go, at the pace the setup chooses for the port.
BusPort openBusPort(line::LineInterface& line, const BusSetup& setup);

// "COM2 did not open (see --probe)", "COM2 and COM1 did not open (see --probe)".
std::string notOpenedLine(std::optional<int> port);

}  // namespace modes
