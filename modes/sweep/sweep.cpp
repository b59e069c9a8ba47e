#include "modes/sweep/sweep.h"

#include "modes/common/bus_port.h"
#include "receiver/channel_tune.h"
#include "receiver/coil_formulas.h"
#include "receiver/port_session.h"

namespace modes {
namespace {

SweepRow::Result resultOf(receiver::TuneOutcome outcome) {
    switch (outcome) {
        case receiver::TuneOutcome::Ok:
            return SweepRow::Result::Ok;
        case receiver::TuneOutcome::Timeout:
            return SweepRow::Result::Timeout;
        case receiver::TuneOutcome::Refused:
            return SweepRow::Result::Refused;
        case receiver::TuneOutcome::NoAnswer:
            break;
    }
    return SweepRow::Result::NoAnswer;
}

// One channel: tuned, waited for, and its tune status read where the tune completed.
SweepRow measure(receiver::Receiver& rx, Band band, int channel, double timeoutMs) {
    SweepRow row;
    row.channel = channel;
    row.result = resultOf(receiver::tuneChannel(rx, band, channel, timeoutMs));
    if (row.result != SweepRow::Result::Ok) return row;
    if (band == Band::Fm) {
        rx.FM_Tune_Status();
    } else {
        rx.AM_Tune_Status();
    }
    if (!rx.answered()) {
        row.result = SweepRow::Result::NoAnswer;
        return row;
    }
    row.readings = rx.readings();
    if (band == Band::Am) {
        const receiver::AntennaReading antenna =
            receiver::antennaReading(row.readings.Freq, row.readings.AntCap);
        row.capacitancePf = antenna.capacitancePf;
        row.inductanceUh = antenna.inductanceUh;
        if (antenna.stop != receiver::CapacitorStop::None) row.result = SweepRow::Result::EndStop;
    }
    return row;
}

// The first channels all without an answer: nothing acknowledges the chip's address, and the rest
// of the band would only say so again.
constexpr std::size_t kSilentChannels = 3;
bool silentFromTheStart(const std::vector<SweepRow>& rows) {
    if (rows.size() != kSilentChannels) return false;
    for (const SweepRow& row : rows) {
        if (row.result != SweepRow::Result::NoAnswer) return false;
    }
    return true;
}

}  // namespace

SweepResult runSweep(line::LineInterface& line, const SweepPlan& plan, const SweepSetup& setup) {
    SweepResult result;
    BusPort bus = openBusPort(line, setup);
    result.port = bus.session.port();
    if (bus.refuses(result)) return result;
    receiver::PortSession& session = bus.session;
    if (std::string fault = session.startBand(plan.band, setup.notice); !fault.empty()) {
        result.status = kFailed;
        result.message = std::move(fault);
        return result;
    }
    setup.onBandStarted();

    const int total = plan.channels();
    const auto after = [&] {
        return " after " + std::to_string(result.rows.size()) + " of " + std::to_string(total) +
               " channels";
    };
    // A pulled adapter drops the port at its first failed line call: the sweep stops at the next
    // frame rather than write every later channel as read from a bus that is not there.
    const auto wentAway = [&] { return bus.wentAway(result, after()); };
    bool failed = false;
    for (int i = 0; i < total; ++i) {
        if (wentAway()) {
            failed = true;
            break;
        }
        if (setup.stopRequested()) {
            result.message = "stopped" + after();
            failed = true;
            break;
        }
        const SweepRow row =
            measure(session.receiver(), plan.band, plan.from + i * plan.step, setup.timeoutMs);
        if (wentAway()) {  // this channel was not measured
            failed = true;
            break;
        }
        failed |= row.result != SweepRow::Result::Ok && row.result != SweepRow::Result::EndStop;
        result.rows.push_back(row);
        setup.onRow(row, i + 1, total);
        if (silentFromTheStart(result.rows)) {
            result.message = "the chip does not answer; --probe shows why";
            break;
        }
    }
    if (failed) result.status = kFailed;
    return result;
}

}  // namespace modes
