/*
 * Runs an RDS reading by driving a receiver::RdsReader step by step until a stop, the time limit,
 * a failure or too long a silence. runRds opens the port, starts FM and tunes before it starts the
 * reader, then alternates between waiting for the reader's next due time and taking one step. The
 * reader keeps the counts; they are copied into the result before each group is passed on and once
 * more at the end.
 */
#include "modes/rds/rds_reading.h"

#include <algorithm>
#include <cstdio>

#include "os/time_units.h"
#include "modes/common/bus_text.h"
#include "receiver/channel_tune.h"
#include "receiver/commands.h"

namespace modes {
namespace {

using receiver::channelText;

// Tunes the channel; empty, or why it could not be.
std::string tuned(receiver::Receiver& rx, const receiver::Channel& c) {
    return tuneFailure(
        receiver::tuneChannel(rx, receiver::Band::Fm, c.channel, receiver::kFmRange.tuneMs * 8),
        channelText(c));
}

// Why the reader ended, where it did not read on.
std::string readerFailure(const receiver::RdsReader& reader) {
    // A negative readingSinceNs means the reader had not begun to read, so the same state is
    // worded as a failure to turn RDS on rather than one in mid-reading.
    const bool reading = reader.readingSinceNs() >= 0;
    switch (reader.state()) {
        case receiver::RdsReader::State::NoAnswer:
            return reading ? "the chip stopped answering"
                           : "the chip does not answer (see --probe)";
        case receiver::RdsReader::State::Refused:
            return reading ? "the chip refused FM_RDS_STATUS"
                           : "the chip did not take the RDS properties (see --probe)";
        case receiver::RdsReader::State::NotReady:
            return "the chip did not get clear to send";
        // The other states are no failure of the chip and give an empty text; runRds asks only
        // once the reader is no longer running.
        default:
            return {};
    }
}

}  // namespace

RdsReading runRds(line::LineInterface& line, const RdsSetup& setup) {
    RdsReading r;
    BusPort bus = openBusPort(line, setup);
    if (bus.refuses(r)) return r;
    const std::string paceFault = bus.session.startBand(receiver::Band::Fm, setup.notice);
    receiver::Receiver& rx = bus.session.receiver();
    const auto failed = [&r](std::string why) {
        r.status = kFailed;
        r.message = std::move(why);
        return r;
    };
    if (!paceFault.empty()) return failed(paceFault);
    if (std::string why = tuned(rx, setup.channel); !why.empty()) {
        if (bus.wentAway(r)) return r;
        return failed(why);
    }
    receiver::RdsReader reader(rx);
    // The counts are assigned through the base class, which leaves the status and message in r
    // alone. They go in first, so the callback gets totals from the reader itself. The lambda
    // refers to r, reader and setup, all of which live until runRds returns.
    reader.onGroup = [&](const receiver::RdsGroupRead& g) {
        static_cast<receiver::RdsCounts&>(r) = reader.counts();
        setup.onGroup(g, r);
    };
    reader.start();
    // The limit counts from here, before the steps that turn RDS on, so those steps use up part of
    // it; r.seconds at the end counts from the start of the reading proper.
    const std::int64_t endNs =
        setup.seconds > 0 ? line.nowNs() + os::nsOfMs(setup.seconds * 1000) : -1;
    // Silence is measured only once reading has begun, and a single group turns this test off for
    // good.
    const auto noRdsYet = [&] {
        return reader.counts().groups == 0 && reader.readingSinceNs() >= 0 &&
               os::msOfNs(line.nowNs() - reader.readingSinceNs()) > setup.noRdsMs;
    };
    // A step is a whole transaction: time up or a stop, the reading ends between two.
    const auto timeLeft = [&] { return endNs < 0 || line.nowNs() < endNs; };
    while (!setup.stopRequested() && timeLeft() && !noRdsYet()) {
        if (const std::int64_t waitNs = reader.waitNs(); waitNs > 0) {
            // Sleeps until the next step is due or the time is up, whichever is nearer, then tests
            // the loop's conditions again. With 80 ms to wait and 30 ms left it sleeps 30.
            rx.wait(os::msOfNs(endNs < 0 ? waitNs : std::min(waitNs, endNs - line.nowNs())));
            continue;
        }
        reader.step();
        // The port is asked about first: its loss can also stop the reader, and would then be
        // reported as a silent chip.
        if (bus.wentAway(r, " during the reading")) return r;
        if (!reader.running()) return failed(readerFailure(reader));
    }
    reader.stop();
    // The callback copies counts only when a group comes; this takes in what later steps changed,
    // and is the only copy when no group came.
    static_cast<receiver::RdsCounts&>(r) = reader.counts();
    r.seconds = reader.readingSinceNs() >= 0
                    ? os::secondsOfNs(line.nowNs() - reader.readingSinceNs())
                    : 0.0;
    if (r.groups == 0) {
        const std::string within = noRdsYet() ? " within " + secondsText(setup.noRdsMs)
                                              : " in " + secondsText(r.seconds * 1000);
        return failed("no RDS on " + channelText(setup.channel) + within +
                      (r.sync ? "" : " (no sync)"));
    }
    return r;
}

}  // namespace modes
