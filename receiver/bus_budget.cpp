/*
 * Works out bus times by running real Receiver calls on a counting line, so the figures follow the
 * frames actually sent.
 */
#include "receiver/bus_budget.h"

#include <algorithm>

#include "rds/group.h"
#include "receiver/commands.h"
#include "receiver/rds_status.h"
#include "receiver/receiver.h"

namespace receiver {

double sweepChannelMs(Band band, const line::PortTiming& pace) {
    const auto frames = [band](line::LineInterface& l, line::BusPace p) {
        Receiver rx(l, p);
        if (band == Band::Fm) {
            rx.FM_Tune_Freq(rangeOf(band).min);
            rx.FM_Tune_Status();
        } else {
            rx.AM_Tune_Freq(rangeOf(band).min);
            rx.AM_Tune_Status();
        }
    };
    // The band's lowest channel stands for all of them, and tuneMs is the longest tune, so the sum
    // is a cautious figure.
    return line::busCostOf(frames, pace).timeMs + rangeOf(band).tuneMs;
}

double rdsReadMs(const line::PortTiming& pace) {
    return line::busCostOf(
               [](line::LineInterface& l, line::BusPace p) {
                   Receiver rx(l, p);
                   rx.sendFrame(rdsStatusFrame(si4735::kRdsIntAck));
                   rx.readBytes(1 + si4735::kRdsStatusReplyBytes);
               },
               pace)
        .timeMs;
}

double rdsGroupsPerSecond(const line::PortTiming& pace) {
    // The slower of a group's arrival and its read sets the rate: a 200 ms read gives 1000 / 200 =
    // 5 groups a second.
    return 1000.0 / std::max(rds::kGroupMs, rdsReadMs(pace));
}

}  // namespace receiver
