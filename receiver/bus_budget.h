#pragma once

#include "line/bus_cost.h"
#include "receiver/bands.h"

namespace receiver {

// What the bench's work costs at a pace (the port's line calls, its late CTS, the bus step), ms,
// counted on a line that only counts (line::busCostOf) with the chip's own times beside:
// one sweep channel (the tune frame, the chip's tune, the tune status), and one read of a group
// from the RDS FIFO (FM_RDS_STATUS and its reply).
double sweepChannelMs(Band band, const line::PortTiming& pace);
double rdsReadMs(const line::PortTiming& pace);
// The groups a second the bench can read of a station's 11.4 at that pace.
double rdsGroupsPerSecond(const line::PortTiming& pace);

}  // namespace receiver
