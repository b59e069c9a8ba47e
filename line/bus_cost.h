#pragma once

#include <functional>

#include "line/line_interface.h"

namespace line {

// What a sequence of line routines costs on the bus: how many line calls it makes and how long
// its waits add up to. Its time on a port is waitsMs + lineCalls x the time of one line call.
struct BusCost {
    long lineCalls = 0;  // DTR, RTS, TXD and CTS calls
    double waitsMs = 0;

    double msAt(double lineCallMs) const {
        return waitsMs + static_cast<double>(lineCalls) * lineCallMs;
    }
};

// Runs `sequence` on a line interface that only counts (it waits for nothing, and CTS reads off).
BusCost busCostOf(const std::function<void(LineInterface&)>& sequence);

}  // namespace line
