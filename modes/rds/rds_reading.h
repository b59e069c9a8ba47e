#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "line/line_interface.h"
#include "modes/common/bus_port.h"
#include "rds/group.h"
#include "receiver/channel_text.h"
#include "receiver/rds_reader.h"

namespace modes {

// What a reading came to. kDone: groups were read until the time was up or a stop came;
// kFailed: no RDS on the channel, the chip refused or stopped answering, the port went away.
struct RdsReading : BusOutcome, receiver::RdsCounts {};

// What an RDS reading is to do besides the port: the channel, how long, and where each group
// goes.
struct RdsSetup : BusSetup {
    receiver::Channel channel;  // FM
    double seconds = 0;         // on the line's clock; 0: until stopped
    // A channel that brings no group in this long has none, ms.
    double noRdsMs = 5000;
    // Each group as it is read, with the reading so far (its counts, its time, the sync).
    std::function<void(const receiver::RdsGroupRead&, const RdsReading& sofar)> onGroup =
        [](const receiver::RdsGroupRead&, const RdsReading&) {};
};

// Opens the port, starts the receiver in FM, tunes the channel and waits for the tune, then runs
// the RDS reader's steps straight, as the window runs them while idle: RDS on, the FIFO emptied,
// every group it holds read at once, one FM_RDS_STATUS each, and where it is empty the next
// status no sooner than a group takes to arrive. Each group goes to onGroup once. A stop comes
// between whole transactions; the port is let go at the end.
RdsReading runRds(line::LineInterface& line, const RdsSetup& setup);

}  // namespace modes
