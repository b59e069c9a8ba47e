#include "modes/common/bus_port.h"

#include "line/port_text.h"

namespace modes {

int reportOutcome(std::ostream& err, const std::string& program, const BusOutcome& outcome) {
    if (!outcome.message.empty()) err << program << ": " << outcome.message << '\n';
    return outcome.status;
}

std::string notOpenedLine(std::optional<int> port) {
    std::string names;
    for (const int p : line::portsToTry(port)) {
        names += (names.empty() ? "" : " and ") + line::portName(p);
    }
    return names + " did not open (see --probe)";
}

bool BusPort::refuses(BusOutcome& outcome) const {
    if (opening.status == kDone) return false;
    outcome.status = opening.status;
    outcome.message = opening.message;
    return true;
}

std::string BusPort::wentAwayLine(const std::string& when) const {
    return line::portName(session.port()) + "'s device went away" + when +
           " (adapter unplugged or the device hung up)";
}

bool BusPort::wentAway(BusOutcome& outcome, const std::string& when) const {
    if (session.portThere()) return false;
    outcome.status = kFailed;
    outcome.message = wentAwayLine(when);
    return true;
}

BusPort openBusPort(line::LineInterface& line, const BusSetup& setup) {
    const std::optional<int> port = setup.port;
    BusPort bus{receiver::PortSession(line, line::portsToTry(port), setup.paceOf), {}};
    if (!bus.session.opened()) {
        bus.opening = {kNoPort, notOpenedLine(port)};
        return bus;
    }
    const auto fault = bus.session.fault();
    if (fault != receiver::PortSession::Fault::None) {
        // No serial port is no port; a bus that cannot be read is a failed check.
        const int n = bus.session.port();
        bus.opening = {fault == receiver::PortSession::Fault::NoModemLines ? kNoPort : kFailed,
                       line::portName(n) + " " + receiver::PortSession::describe(fault, n)};
        return bus;
    }
    // What priority the bus got, said once: the person at the bench sees why a busy machine slows
    // it, and what to grant.
    if (const std::string granted = bus.session.holdBusPriority(); !granted.empty()) {
        setup.notice("priority: " + granted);
    }
    return bus;
}

}  // namespace modes
