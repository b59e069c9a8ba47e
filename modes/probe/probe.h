#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "line/adapters.h"
#include "line/bus_pace.h"
#include "line/line_interface.h"
#include "receiver/receiver.h"

namespace modes {

struct ProbeSetup {
    std::optional<int> port;                        // COMn to probe; none: COM2, else COM1
    std::function<std::string(int port)> deviceOf;  // what COMn is, for the port's line
    std::function<bool()> stopRequested = [] { return false; };  // checked between checks
    // The kind of adapter COMn is on, where it is known (its driver); nullptr where not.
    std::function<const line::AdapterProfile*(int port)> adapterOf = [](int) {
        return static_cast<const line::AdapterProfile*>(nullptr);
    };
    // Keeps the step the probe recommends for COMn, for --bus-step auto; none where not even
    // the standard step held.
    std::function<void(int port, std::optional<line::BusPace> step)> rememberStep =
        [](int, std::optional<line::BusPace>) {};
};

// Brings up a board step by step and says what is wrong: the port opens; CTS follows SDA, and
// how late (the read-back measured at the open); TXD holds the chip in reset; the chip
// acknowledges its address; it powers up and names itself; how long a line call takes and how
// fast the bus runs on this port; and the shortest bus step the board holds (the pace search),
// with the step it recommends, handed to `rememberStep`. One line per check on `out`, the verdict
// first ("ok", "FAIL", "skip") and on failure what to look at; checks that cannot run after a
// failure, or on this adapter, are skipped. Faults of the adapter are named as such, not blamed on
// the board. The port is let go at the end as a window close does (TXD off, then closed). Gives the
// exit status: 0 every check passed, 1 one failed, 2 no port opened.
int runProbe(line::LineInterface& line, const ProbeSetup& setup, std::ostream& out);

// "Si4735-D60, firmware 6.0, component 2.0" for what GET_REV tells.
std::string describeChip(const receiver::ChipRevision& revision);

}  // namespace modes
