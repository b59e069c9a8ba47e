#pragma once

#include <cstdint>
#include <functional>

#include "line/line_interface.h"

namespace line {

// How fast a port is: the time one line change takes, how late its CTS follows SDA, and the time
// of one CTS read (a USB transfer on some adapters, a look into the driver's cache on others),
// and the step the bus runs at.
struct PortPace {
    std::int64_t lineCallNs = 0;
    std::int64_t readBackNs = 0;
    std::int64_t ctsReadNs = 0;
    double stepMs = kStandardStepMs;  // the bus's step (line/bus_pace.h)
};

// What a sequence of line routines costs on the bus: how many line calls it makes and how long
// its waits add up to (the waits for a late CTS included).
struct BusCost {
    long lineCalls = 0;  // DTR, RTS, TXD and CTS calls
    double waitsMs = 0;
    double timeMs = 0;  // the whole sequence at the pace it was worked out for

    // Its time on a port whose line calls take `lineCallMs` and whose CTS follows at once.
    double msAt(double lineCallMs) const {
        return waitsMs + static_cast<double>(lineCalls) * lineCallMs;
    }
};

// Runs `sequence` on a line interface that only counts, on a clock of its own that the waits and
// the line calls move on (CTS reads off). With a read-back delay the bus master's waits for it
// are part of the cost.
BusCost busCostOf(const std::function<void(LineInterface&)>& sequence, PortPace pace = {});

}  // namespace line
