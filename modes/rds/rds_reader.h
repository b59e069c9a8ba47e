#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "line/line_interface.h"
#include "modes/common/bus_port.h"
#include "rds/group.h"
#include "receiver/channel_text.h"

namespace modes {

// What a reading came to. kDone: groups were read until the time was up or a stop came;
// kFailed: no RDS on the channel, the chip refused or stopped answering, the port went away.
struct RdsReading : BusOutcome {
    std::int64_t groups = 0;     // read from the FIFO
    std::int64_t overflows = 0;  // status reads that found GRPLOST: groups lost before them
    std::int64_t blocks = 0;     // blocks read
    std::int64_t badBlocks = 0;  // blocks the chip could not correct
    double seconds = 0;          // from RDS on to the end (to the group, so far)
    bool sync = false;           // the chip's RDS was synchronised at the last status read
};

// What an RDS reading is to do besides the port: the channel, how long, and where each group
// goes.
struct RdsSetup : BusSetup {
    receiver::Channel channel;  // FM
    double seconds = 0;         // on the line's clock; 0: until stopped
    // A channel that brings no group in this long has none, ms.
    double noRdsMs = 5000;
    // Each group as it is read, with the reading so far (its counts, its time, the sync).
    std::function<void(const rds::Group&, const RdsReading& sofar)> onGroup =
        [](const rds::Group&, const RdsReading&) {};
};

// Opens the port, starts the receiver in FM, tunes the channel and waits for the tune, turns RDS
// on (every block into the FIFO with its error level), then reads the FIFO: every group it holds
// at once, one FM_RDS_STATUS each, and where it is empty the next status no sooner than a group
// takes to arrive. Each group goes to onGroup once. The port is let go at the end.
RdsReading runRds(line::LineInterface& line, const RdsSetup& setup);

}  // namespace modes
