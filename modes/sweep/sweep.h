#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "line/line_interface.h"
#include "modes/common/bus_port.h"
#include "modes/sweep/sweep_plan.h"
#include "modes/sweep/sweep_table.h"
#include "receiver/band_startup.h"

namespace modes {

struct SweepSetup : BusSetup {
    double timeoutMs = 500;  // for one tune to complete
    // Told when the receiver has started in the band and the first channel is next.
    std::function<void()> onBandStarted = [] {};
    // Told of each channel as soon as it is measured, with how many are done of how many.
    std::function<void(const SweepRow&, int done, int total)> onRow = [](const SweepRow&, int,
                                                                         int) {};
};

// kDone: every channel tuned; kFailed: a channel failed or the sweep was stopped. The message
// says how it ended.
struct SweepResult : BusOutcome {
    int port = 0;  // COMn swept on
    std::vector<SweepRow> rows;
};

// Opens the port named, or as the window does (COM2, else COM1); where its CTS does not follow SDA
// (the read-back measured at the open) nothing could be read, and it stops there with status 1.
// Starts the receiver in the band with the band's start-up sequence, then for each channel
// tunes and waits for the tune (receiver::tuneChannel) and reads the tune status. A stop request
// ends the sweep between two channels; a port whose device went away ends it at the next frame,
// keeping the channels measured before; a chip that answers none of the first three channels
// ends it there. The port is let go at the end as a window close does
// (TXD off, then closed).
SweepResult runSweep(line::LineInterface& line, const SweepPlan& plan, const SweepSetup& setup);

}  // namespace modes
