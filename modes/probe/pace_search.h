#pragma once

#include <optional>
#include <string>
#include <vector>

#include "line/bus_pace.h"
#include "receiver/port_session.h"

namespace modes {

// One step tried: held, or what went wrong at it.
struct PaceTrial {
    double stepMs = 0;
    std::string fault;  // empty: it held
};

// What the search found: the steps tried from the standard one down, the shortest that held,
// and the step recommended (twice that, for margin: a warmer day, a longer cable).
struct PaceSearch {
    std::vector<PaceTrial> trials;
    std::optional<double> shortestMs;  // none: not even the standard step held
    line::BusPace recommended;
    double lineCallMs = 0;      // the port's line call, as measured at the open
    double untriedBelowMs = 0;  // steps shorter than this were not tried: the calls outlast them
};

// Tries the bus at each of line::kTriedStepsMs, from the standard one down, until one fails or
// the next is shorter than the port's line call: at each a receiver of its own at that step
// resets the chip (through TXD, or powers it down over the bus where the port refuses a break),
// powers it up in FM, and receiver::paceTrial must find nothing (GET_REV three times alike and
// alike the standard step's, read once at the first, a property written and read back, no NAK).
// Leaves the chip powered down; the session's receiver stays at its own pace.
PaceSearch searchPace(receiver::PortSession& session);

// "a sweep channel 86 ms instead of 204 ms (AM); RDS: every group" for a pace against the
// standard one, at the port's pace.
std::string paceGain(line::BusPace pace, const line::ReadBack& port);

}  // namespace modes
