#include "modes/common/bus_port.h"

#include <vector>

namespace modes {

std::string notOpenedLine(std::optional<int> port) {
    return (port ? "COM" + std::to_string(*port) + " did not open"
                 : std::string("COM2 and COM1 did not open")) +
           " (see --probe)";
}

std::string BusPort::wentAwayLine(const std::string& when) const {
    return "COM" + std::to_string(session.port()) + "'s device went away" + when +
           " (adapter unplugged or the device hung up)";
}

BusPort openBusPort(line::LineInterface& line, std::optional<int> port) {
    BusPort bus{
        receiver::PortSession(line, port ? std::vector<int>{*port} : std::vector<int>{2, 1}),
        0,
        {}};
    if (!bus.session.opened()) {
        bus.status = 2;
        bus.message = notOpenedLine(port);
        return bus;
    }
    const auto fault = bus.session.fault();
    if (fault != receiver::PortSession::Fault::None) {
        // No serial port is no port; a bus that cannot be read is a failed check.
        bus.status = fault == receiver::PortSession::Fault::NoModemLines ? 2 : 1;
        const int n = bus.session.port();
        bus.message = "COM" + std::to_string(n) + " " + receiver::PortSession::describe(fault, n);
    }
    return bus;
}

}  // namespace modes
