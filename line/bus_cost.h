#pragma once

#include <cstdint>
#include <functional>

#include "line/bus_pace.h"
#include "line/line_interface.h"

namespace line {

// How fast a port is: the time one line change takes, how late its CTS follows SDA, and the time
// of one CTS read (a USB transfer on some adapters, a look into the driver's cache on others),
// and the pace the bus runs at.
struct PortTiming {
    std::int64_t lineCallNs = 0;
    std::int64_t readBackNs = 0;
    std::int64_t ctsReadNs = 0;
    BusPace pace;
    bool wholeTransactions = false;  // as ReadBack::wholeTransactions
};

// A port's pace as measured when it opened (its read-back), at the bus's pace.
inline PortTiming portTimingOf(const ReadBack& port, BusPace pace) {
    return {port.lineCallNs, port.delayNs, port.ctsReadNs, pace, port.wholeTransactions};
}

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
// the line calls move on (CTS reads off), the bus at the port's pace. With a read-back delay the
// bus master's waits for it are part of the cost.
using BusSequence = std::function<void(LineInterface& line, BusPace pace)>;
BusCost busCostOf(const BusSequence& sequence, PortTiming port = {});

}  // namespace line
