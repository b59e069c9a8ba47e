/*
 * Reads RDS groups by polling the chip's status in a loop of its own. runRds opens the port,
 * starts FM, tunes and enables RDS in that order, and an early failure returns the reading with
 * its status and message set. Each poll then updates the counts before the group goes to the
 * callback, so the callback sees totals that include its own group. The loop reads on at once
 * while the FIFO holds more and otherwise waits out the rest of a group's time.
 */
#include "modes/rds/rds_reader.h"

#include <cstdio>

#include "line/time_units.h"
#include "modes/common/bus_text.h"
#include "receiver/channel_tune.h"
#include "receiver/commands.h"
#include "receiver/rds_status.h"

namespace modes {
namespace {

// The channel counts in 10 kHz units: 9140 gives "FM:91.40".
std::string channelText(const receiver::Channel& c) {
    char text[32];
    std::snprintf(text, sizeof text, "FM:%.2f", c.channel / 100.0);
    return text;
}

// Tunes the channel; empty, or why it could not be.
std::string tuned(receiver::Receiver& rx, const receiver::Channel& c) {
    // NoAnswer leaves the switch for the return at the end, which also gives the function a result
    // for every path.
    switch (
        receiver::tuneChannel(rx, receiver::Band::Fm, c.channel, receiver::kFmRange.tuneMs * 8)) {
        case receiver::TuneOutcome::Ok:
            return {};
        case receiver::TuneOutcome::Timeout:
            return "the chip did not finish tuning " + channelText(c);
        case receiver::TuneOutcome::Refused:
            return "the chip refused " + channelText(c);
        case receiver::TuneOutcome::NoAnswer:
            break;
    }
    return "the chip does not answer (see --probe)";
}

}  // namespace

RdsReading runRds(line::LineInterface& line, const RdsSetup& setup) {
    RdsReading r;
    BusPort bus = openBusPort(line, setup.port);
    if (bus.refuses(r)) return r;
    const std::string paceFault = bus.session.startBand(receiver::Band::Fm, setup.notice);
    receiver::Receiver& rx = bus.session.receiver();
    // Marks the shared reading as failed and returns a copy, so counts gathered before the failure
    // go out with the message.
    const auto failed = [&r](std::string why) {
        r.status = kFailed;
        r.message = std::move(why);
        return r;
    };
    if (!paceFault.empty()) return failed(paceFault);
    if (std::string why = tuned(rx, setup.channel); !why.empty()) {
        // A port that went away is asked about before the tuning fault is reported, because its
        // loss would make the tune fail too and is the truer cause.
        if (bus.wentAway(r)) return r;
        return failed(why);
    }
    if (!receiver::enableRds(rx)) {
        if (bus.wentAway(r)) return r;
        return failed("the chip did not take the RDS properties (see --probe)");
    }
    const std::int64_t startNs = line.nowNs();
    // -1 means no end time, and the loop then runs until a stop is requested.
    const std::int64_t endNs =
        setup.seconds > 0 ? startNs + line::nsOfMs(setup.seconds * 1000) : -1;
    std::int64_t lastGroupNs = startNs;
    while (!setup.stopRequested() && (endNs < 0 || line.nowNs() < endNs)) {
        const std::int64_t polledNs = line.nowNs();
        const receiver::RdsStatus s = receiver::readRdsStatus(rx, receiver::si4735::kRdsIntAck);
        // Checked before the status is used, since a status read through a lost port says nothing
        // about the chip.
        if (bus.wentAway(r, " during the reading")) return r;
        if (!s.answered) return failed("the chip stopped answering");
        if (!s.clearToSend) return failed("the chip did not get clear to send");
        if (s.refused) return failed("the chip refused FM_RDS_STATUS");
        r.sync = s.sync;
        // Counts status reads that report a loss, not the groups lost, which may be more than one
        // each time.
        if (s.groupsLost) ++r.overflows;
        if (s.hasGroup()) {
            ++r.groups;
            lastGroupNs = line.nowNs();
            // One error level per block: a group whose levels include one at kUncorrectable or
            // above adds that block to badBlocks, while blocks corrected at lower levels count
            // only in blocks.
            for (const int ble : s.group.errors) {
                ++r.blocks;
                if (ble >= rds::kUncorrectable) ++r.badBlocks;
            }
            r.seconds = line::secondsOfNs(lastGroupNs - startNs);
            setup.onGroup(s.group, r);
            // Skips the wait below but not the loop's tests, so a stop or the end time still takes
            // effect between groups of a full FIFO.
            if (s.fifoUsed > 1) continue;  // more waiting: read on at once
        } else if (r.groups == 0 && line::msOfNs(line.nowNs() - lastGroupNs) > setup.noRdsMs) {
            r.seconds = line::secondsOfNs(line.nowNs() - startNs);
            return failed("no RDS on " + channelText(setup.channel) + " within " +
                          secondsText(setup.noRdsMs) + (s.sync ? "" : " (no sync)"));
        }
        // The FIFO is empty: the next group is a group's time after the last look at it.
        const double waitMs = rds::kGroupMs - line::msOfNs(line.nowNs() - polledNs);
        // Time spent on the poll and the callback is taken off: if they used 30 ms, the wait is
        // kGroupMs less 30, and none at all if they used more than kGroupMs.
        if (waitMs > 0) rx.wait(waitMs);
    }
    r.seconds = line::secondsOfNs(line.nowNs() - startNs);
    if (r.groups == 0) {
        return failed("no RDS on " + channelText(setup.channel) + " in " +
                      secondsText(r.seconds * 1000));
    }
    return r;
}

}  // namespace modes
