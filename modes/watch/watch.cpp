#include "modes/watch/watch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "modes/sweep/sweep_table.h"
#include "receiver/channel_tune.h"
#include "receiver/commands.h"

namespace modes {
namespace {

namespace si = receiver::si4735;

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
             receiver::Notice notice)
    : line_(line), plan_(plan), nowNs_(std::move(nowNs)), notice_(std::move(notice)) {}

int Watch::start() {
    session_.emplace(line_, std::vector<int>{2, 1});
    if (!session_->opened()) {
        message_ = "COM2 and COM1 did not open (see --probe)";
        return 2;
    }
    if (!line_.readBack().follows) {
        message_ =
            "the port's CTS does not follow SDA, so nothing on the bus can be read (see "
            "--probe)";
        return 1;
    }
    session_->startBand(plan_.band, notice_);
    const receiver::TuneOutcome tuned =
        receiver::tuneChannel(session_->receiver(), plan_.band, plan_.channel, kTuneTimeoutMs);
    if (tuned != receiver::TuneOutcome::Ok) {
        message_ = tuned == receiver::TuneOutcome::NoAnswer
                       ? "the chip does not answer (see --probe)"
                   : tuned == receiver::TuneOutcome::Refused ? "the chip refused the channel"
                                                             : "the tune did not complete";
        return 1;
    }
    startNs_ = nowNs_();
    return 0;
}

bool Watch::next(WatchReading& r) {
    if (!line_.isOpen()) {
        message_ = "the port's device went away (adapter unplugged or the device hung up)";
        return false;
    }
    receiver::Receiver& rx = session_->receiver();
    // Until the chip can take a command: its status byte, no fixed wait.
    for (int tries = 0; tries < 100; ++tries) {
        rx.Read_Status();
        if (!rx.answered() || (rx.readings().Status & si::kStatusCts) != 0) break;
    }
    if (plan_.band == Band::Fm) {
        rx.FM_Tune_Status();
    } else {
        rx.AM_Tune_Status();
    }
    if (!line_.isOpen()) {
        message_ = "the port's device went away (adapter unplugged or the device hung up)";
        return false;
    }
    r = WatchReading{};
    r.sinceStartNs = nowNs_() - startNs_;
    r.answered = rx.answered();
    r.readings = rx.readings();
    if (r.answered) peak_ = std::max(peak_, r.readings.RSSI);
    r.peakRssi = peak_;
    if (plan_.band == Band::Am && r.answered) {
        r.antenna = receiver::antennaReading(r.readings.Freq, r.readings.AntCap);
    }
    return true;
}

std::string watchLine(const WatchPlan& plan, const WatchReading& r, int columns) {
    char head[48];
    if (plan.band == Band::Fm) {
        std::snprintf(head, sizeof head, "%3d.%02d MHz", plan.channel / 100, plan.channel % 100);
    } else {
        std::snprintf(head, sizeof head, "%5d kHz", plan.channel);
    }
    if (!r.answered) return std::string(head) + "  no answer from the chip";
    char tail[160];
    if (plan.band == Band::Fm) {
        std::snprintf(tail, sizeof tail, " %3d dBuV  SNR %2d dB  cap %3d  peak %d dBuV",
                      r.readings.RSSI, r.readings.SNR, r.readings.AntCap, r.peakRssi);
    } else {
        std::snprintf(tail, sizeof tail,
                      " %3d dBuV  SNR %2d dB  cap %4d %7.2f pF  %s  peak %d dBuV", r.readings.RSSI,
                      r.readings.SNR, r.readings.AntCap, r.antenna.capacitancePf,
                      inductanceText(r).c_str(), r.peakRssi);
    }
    // The bar takes what room is left, up to 24 places, with the peak marked.
    const int fixed = static_cast<int>(std::strlen(head) + std::strlen(tail)) + 4;
    const int width = std::min(24, columns - 1 - fixed);
    std::string line = head;
    if (width >= 4) {
        const auto place = [width](int dbuv) {
            return std::clamp(dbuv * width / kBarTopDbuv, 0, width);
        };
        std::string bar(static_cast<std::size_t>(width), ' ');
        std::fill_n(bar.begin(), place(r.readings.RSSI), '#');
        const int peak = place(r.peakRssi);
        if (peak > 0) bar[static_cast<std::size_t>(peak - 1)] = '|';
        line += "  [" + bar + "]";
    }
    line += tail;
    if (columns > 0 && static_cast<int>(line.size()) > columns - 1) {
        line.resize(static_cast<std::size_t>(std::max(0, columns - 1)));
    }
    return line;
}

// The sweep's table with the time in front: a reading is a row of a one-channel sweep.
std::string watchCsvHeader(Band band) {
    return "time_s," + csvHeader(band);
}

std::string watchCsvLine(Band band, const WatchReading& r) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f,", static_cast<double>(r.sinceStartNs) / 1e9);
    SweepRow row;
    if (!r.answered) {  // no frequency either: the reply was a silent bus's 0xFF
        row.channel = SweepRow::kNoFrequency;
        row.result = SweepRow::Result::NoAnswer;
        return time + csvLine(band, row);
    }
    row.channel = r.readings.Freq;
    row.readings = r.readings;
    row.capacitancePf = r.antenna.capacitancePf;
    row.inductanceUh = r.antenna.inductanceUh;
    row.result = r.antenna.stop == receiver::CapacitorStop::None ? SweepRow::Result::Ok
                                                                 : SweepRow::Result::EndStop;
    return time + csvLine(band, row);
}

}  // namespace modes
