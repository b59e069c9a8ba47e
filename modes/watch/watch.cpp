/*
 * Tunes one channel, reads its signal again and again, and formats each reading as a terminal line
 * or a CSV row. start() has to give 0 before next() is called, as it makes the session that next()
 * uses and sets the moment that readings are timed from. next() fills a WatchReading, and
 * watchLine and watchCsvLine work from that alone, without the port. A failure leaves its text in
 * message_.
 */
#include "modes/watch/watch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "line/port_text.h"
#include "os/time_units.h"
#include "modes/common/bus_port.h"
#include "modes/common/bus_text.h"
#include "modes/sweep/sweep_table.h"
#include "receiver/channel_text.h"
#include "receiver/channel_tune.h"
#include "receiver/commands.h"

namespace modes {
namespace {

constexpr double kTuneTimeoutMs = 500;
constexpr int kBarTopDbuv = 80;  // a full bar

// The inductance, or at an end stop the bound it is.
std::string inductanceText(const WatchReading& r) {
    char text[96];
    const bool endStop = r.antenna.stop != receiver::CapacitorStop::None;
    std::snprintf(text, sizeof text, "%s%.2f uH%s", r.antenna.bound, r.antenna.inductanceUh,
                  endStop ? " END STOP" : "");
    return text;
}

}  // namespace

Watch::Watch(line::LineInterface& line, WatchPlan plan, std::function<std::int64_t()> nowNs,
             BusSetup setup)
    : line_(line), plan_(plan), nowNs_(std::move(nowNs)), setup_(std::move(setup)) {}

int Watch::start() {
    session_.emplace(line_, line::portsToTry(setup_.port), setup_.paceOf);
    if (!session_->opened()) {
        message_ = notOpenedLine(setup_.port);
        return 2;
    }
    // Checked before the chip's start-up, because each later step depends on reading
    // acknowledgements and replies back from the bus.
    if (!line_.readBack().follows) {
        message_ =
            "the port's CTS does not follow SDA, so nothing on the bus can be read (see "
            "--probe)";
        return 1;
    }
    if (const std::string granted = session_->holdBusPriority(); !granted.empty()) {
        setup_.notice("priority: " + granted);
    }
    if (std::string fault = session_->startBand(plan_.band, setup_.notice); !fault.empty()) {
        message_ = std::move(fault);
        return 1;
    }
    // An empty text means the tune completed, so message_ serves as both the result and its
    // explanation.
    message_ = tuneFailure(
        receiver::tuneChannel(session_->receiver(), plan_.band, plan_.channel, kTuneTimeoutMs),
        receiver::channelText({plan_.band, plan_.channel}));
    if (!message_.empty()) return 1;
    // Taken after the tune, so the start-up does not count in the readings' times or in a rate
    // worked out from them.
    startNs_ = nowNs_();
    return 0;
}

// A chip that does not answer is no end: that reading is given with `answered` false and the
// result is still true. Only a closed port gives false.
bool Watch::next(WatchReading& r) {
    if (!line_.isOpen()) {
        message_ = "the port's device went away (adapter unplugged or the device hung up)";
        return false;
    }
    receiver::Receiver& rx = session_->receiver();
    // Until the chip can take a command: its status byte, no fixed wait.
    receiver::PollBound bound = receiver::clearToSendBound(line_);
    rx.pollStatus(bound);
    if (plan_.band == Band::Fm) {
        rx.FM_Tune_Status();
    } else {
        rx.AM_Tune_Status();
    }
    // Asked again because the device can go away during the poll or the tune status, and what was
    // read then is no reading.
    if (!line_.isOpen()) {
        message_ = "the port's device went away (adapter unplugged or the device hung up)";
        return false;
    }
    // The caller may pass the same struct each time; without the reset, an AM reading with no
    // answer would keep the antenna figures of the one before.
    r = WatchReading{};
    r.sinceStartNs = nowNs_() - startNs_;
    r.answered = rx.answered();
    r.readings = rx.readings();
    // Only answered readings can raise the peak; an unanswered one still carries the best so far.
    if (r.answered) peak_ = std::max(peak_, r.readings.RSSI);
    r.peakRssi = peak_;
    if (plan_.band == Band::Am && r.answered) {
        r.antenna = receiver::antennaReading(r.readings.Freq, r.readings.AntCap);
    }
    return true;
}

namespace {

constexpr int kWidestBar = 24;
constexpr int kNarrowestBar = 10;

// A pattern with a single number leaves `b` unused, which printf allows: surplus arguments are
// ignored.
std::string formatted(const char* pattern, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// The signal as a bar of `width` places, the best so far marked.
std::string bar(int width, int rssi, int peakRssi) {
    const auto place = [width](int dbuv) {
        // At width 24, 40 dBuV fills 40 * 24 / 80 = 12 places; 80 and above fill them all.
        return std::clamp(dbuv * width / kBarTopDbuv, 0, width);
    };
    std::string bar(static_cast<std::size_t>(width), ' ');
    std::fill_n(bar.begin(), place(rssi), '#');
    const int peak = place(peakRssi);
    // The mark takes the place of the last # when the signal is at its peak: 12 places show as 11
    // # and the mark. A peak that rounds down to no place, 3 dBuV at width 24, gets none.
    if (peak > 0) bar[static_cast<std::size_t>(peak - 1)] = '|';
    return "  [" + bar + "]";
}

}  // namespace

std::string watchLine(const WatchPlan& plan, const WatchReading& r, int columns) {
    const bool fm = plan.band == Band::Fm;
    // An FM channel counts 10 kHz units: 9840 gives 98 and 40, shown as 98.40 MHz.
    const std::string head =
        fm ? formatted("%3.0f.%02.0f MHz", plan.channel / 100, plan.channel % 100)
           : formatted("%5.0f kHz", plan.channel);
    if (!r.answered) return head + "  no answer from the chip";
    // The fields after the bar (the one thing a person peaking a coil looks at), in the order
    // shown, each with its rank: on a narrow terminal the lesser go first.
    struct Field {
        std::string text;
        int rank;  // 1 kept longest
    };
    const receiver::ReceiverReadings& x = r.readings;
    std::vector<Field> fields{{formatted(" %3.0f dBuV", x.RSSI), 1},
                              {formatted("  SNR %2.0f dB", x.SNR), 3}};
    if (fm) {
        fields.push_back({formatted("  cap %3.0f", x.AntCap), 6});
    } else {
        fields.push_back({formatted("  cap %4.0f", x.AntCap), 6});
        fields.push_back({formatted(" %7.2f pF", r.antenna.capacitancePf), 5});
        fields.push_back({"  " + inductanceText(r), 2});
    }
    fields.push_back({formatted("  peak %.0f dBuV", r.peakRssi), 4});
    const auto length = [&fields] {
        std::size_t n = 0;
        for (const Field& f : fields) n += f.text.size();
        return static_cast<int>(n);
    };
    // One column stays free so that the line does not wrap, which would spoil redrawing it in
    // place. Without a known width the room is as good as unlimited.
    const int room = columns > 0 ? columns - 1 : 1 << 16;
    const int around = static_cast<int>(head.size()) + 4;  // "  [" and "]"
    // The highest rank goes first, and the last field is never dropped. FM at 60 columns has room
    // for 59: 14 around the bar, 10 of bar and 43 of fields make 67, so the capacitor's 9 go and
    // 58 fit; the bar then gets 11.
    while (fields.size() > 1 && around + kNarrowestBar + length() > room) {
        fields.erase(
            std::max_element(fields.begin(), fields.end(),
                             [](const Field& a, const Field& b) { return a.rank < b.rank; }));
    }
    const int width = std::min(kWidestBar, room - around - length());
    std::string line = head;
    // The width can be tiny or negative once a single field is left. The bar is then left out, and
    // the line is cut to the room below.
    if (width >= 4) line += bar(width, x.RSSI, r.peakRssi);
    for (const Field& f : fields) line += f.text;
    if (static_cast<int>(line.size()) > room)
        line.resize(static_cast<std::size_t>(std::max(0, room)));
    return line;
}

// The sweep's table with the time in front: a reading is a row of a one-channel sweep.
std::string watchCsvHeader(Band band) {
    return "time_s," + csvHeader(band);
}

std::string watchCsvLine(Band band, const WatchReading& r) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f,", os::secondsOfNs(r.sinceStartNs));
    SweepRow row;
    if (!r.answered) {  // no frequency either: the reply was a silent bus's 0xFF
        row.channel = SweepRow::kNoFrequency;
        row.result = SweepRow::Result::NoAnswer;
        return time + csvLine(band, row);
    }
    // The frequency the chip reported, not the one the plan asked for.
    row.channel = r.readings.Freq;
    row.readings = r.readings;
    row.capacitancePf = r.antenna.capacitancePf;
    row.inductanceUh = r.antenna.inductanceUh;
    row.result = r.antenna.stop == receiver::CapacitorStop::None ? SweepRow::Result::Ok
                                                                 : SweepRow::Result::EndStop;
    return time + csvLine(band, row);
}

}  // namespace modes
