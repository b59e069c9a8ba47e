/*
 * Looks for the shortest bus step a board holds and puts the gain of a pace into words. The search
 * restarts the chip before each trial, so a step is not judged on a state left by the one before.
 * It ends at the first fault, at a step the port is too slow to make use of, or when the line
 * closes. paceGain works from the port's timing figures alone and sends nothing over the bus.
 */
#include "modes/probe/pace_search.h"

#include <algorithm>
#include <cstdio>

#include "line/bus_cost.h"
#include "line/bus_pace.h"
#include "os/time_units.h"
#include "rds/group.h"
#include "receiver/band_startup.h"
#include "receiver/bus_budget.h"
#include "receiver/commands.h"
#include "receiver/pace_check.h"

namespace modes {
namespace {

namespace si = receiver::si4735;

constexpr double kDownBeforeUpMs = 10;  // after POWER_DOWN, before POWER_UP

// The chip from reset to powered up in FM, at the line's step.
void restartChip(receiver::Receiver& rx) {
    if (!receiver::BandStartup(rx, [](int) {}).resetChip()) {
        rx.PowerDown();  // no break on this port: the bus powers it down instead
        rx.wait(kDownBeforeUpMs);
    }
    rx.PowerUp(si::kPowerUpFm);
    // The wait belongs to the restart: the caller talks to the chip right after it.
    rx.wait(si::kPowerUpMs);
}

}  // namespace

PaceSearch searchPace(receiver::PortSession& session) {
    line::LineInterface& line = session.line();
    PaceSearch s;
    s.lineCallMs = os::msOfNs(line.readBack().lineCallNs);
    std::optional<receiver::ChipRevision> reference;
    for (const double step : line::kTriedStepsMs) {
        if (!line.isOpen()) break;
        // The standard step is tried however slow the calls are. With calls of 0.5 ms a shorter
        // step of 0.2 ms would change nothing, unless the port sends whole transactions, where the
        // call time sets no such limit.
        if (step < s.lineCallMs && step < line::kStandardStepMs &&
            !line.readBack().wholeTransactions) {
            s.untriedBelowMs = s.trials.back().stepMs;
            break;
        }
        receiver::Receiver trial(line, *line::BusPace::ofStep(step));
        restartChip(trial);
        if (!reference) reference = trial.Get_Rev();  // at the first, the standard step
        PaceTrial t{step, receiver::paceTrial(trial, reference, receiver::kStartVolume)};
        s.trials.push_back(t);
        // The failed trial is already in the list for the report, while shortestMs keeps the last
        // step that held.
        if (!t.fault.empty()) break;
        s.shortestMs = step;
    }
    session.receiver().PowerDown();
    if (s.shortestMs) {
        // Doubling is capped at the standard step, so when only that one held, it is recommended
        // itself. When none held, recommended keeps its default.
        s.recommended = line::BusPace::ofStep(std::min(2 * *s.shortestMs, line::kStandardStepMs))
                            .value_or(line::BusPace{});
    }
    return s;
}

std::string paceGain(line::BusPace pace, const line::ReadBack& port) {
    const double standardMs =
        receiver::sweepChannelMs(receiver::Band::Am, line::portTimingOf(port, line::BusPace{}));
    const line::PortTiming atPace = line::portTimingOf(port, pace);
    const double atStepMs = receiver::sweepChannelMs(receiver::Band::Am, atPace);
    const double groups = receiver::rdsGroupsPerSecond(atPace);
    const double sent = 1000.0 / rds::kGroupMs;
    char text[160];
    // The small allowance keeps a rounding error from turning "every group" into a fraction of
    // them.
    if (groups >= sent - 1e-9) {
        std::snprintf(text, sizeof text,
                      "an AM sweep channel %.0f ms instead of %.0f ms; RDS: every group", atStepMs,
                      standardMs);
    } else {
        std::snprintf(text, sizeof text,
                      "an AM sweep channel %.0f ms instead of %.0f ms; RDS: %.1f of the %.1f "
                      "groups a second",
                      atStepMs, standardMs, groups, sent);
    }
    return text;
}

}  // namespace modes
