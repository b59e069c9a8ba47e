#include "modes/watch/watch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/bands.h"
#include "receiver/commands.h"

namespace app {
namespace {

namespace si = receiver::si4735;

constexpr double kTuneTimeoutMs = 500;
constexpr int kBarTopDbuv = 80;  // a full bar

// The inductance, or at an end stop the bound it is.
std::string inductanceText(const WatchReading& r) {
    char text[96];
    switch (r.stop) {
        case receiver::CapacitorStop::High:
            std::snprintf(text, sizeof text, "<%.2f uH END STOP", r.inductanceUh);
            return text;
        case receiver::CapacitorStop::Low:
            std::snprintf(text, sizeof text, ">%.2f uH END STOP", r.inductanceUh);
            return text;
        case receiver::CapacitorStop::None:
            break;
    }
    std::snprintf(text, sizeof text, "%.2f uH", r.inductanceUh);
    return text;
}

}  // namespace

ParsedWatch parseWatchPlan(std::string_view text) {
    const std::string usage = "a channel to watch is BAND:FREQ, e.g. AM:1100 or FM:9140";
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return {std::nullopt, usage};
    std::string error;
    const auto band = bandNamed(text.substr(0, colon), error);
    if (!band) return {std::nullopt, error};
    const auto channel = wholeNumber(text.substr(colon + 1));
    if (!channel) return {std::nullopt, usage + " (a whole number)"};
    if (std::string outside = outsideBand(*band, *channel, *channel); !outside.empty()) {
        return {std::nullopt, outside};
    }
    return {WatchPlan{*band, *channel}, {}};
}

Watch::Watch(line::LineInterface& line, WatchPlan plan, std::function<std::int64_t()> nowNs,
             receiver::Notice notice)
    : line_(line), plan_(plan), nowNs_(std::move(nowNs)), rx_(line), notice_(std::move(notice)) {}

int Watch::start() {
    const int port = line::openFirstPort(line_, {2, 1});
    if (port == 0) {
        message_ = "COM2 and COM1 did not open (see --probe)";
        return 2;
    }
    started_ = true;
    if (!line_.readBack().follows) {
        message_ =
            "the port's CTS does not follow SDA, so nothing on the bus can be read (see "
            "--probe)";
        return 1;
    }
    // The chip comes up at full volume anyway.
    receiver::BandStartup startup(
        rx_, [](int) {}, notice_);
    if (plan_.band == SweepBand::Fm) {
        startup.startFm();
    } else {
        startup.startAm();
    }
    const SweepRow::Result tuned =
        tuneChannel(rx_, plan_.band, plan_.channel, nowNs_, kTuneTimeoutMs);
    if (tuned != SweepRow::Result::Ok) {
        message_ = tuned == SweepRow::Result::NoAnswer  ? "the chip does not answer (see --probe)"
                   : tuned == SweepRow::Result::Refused ? "the chip refused the channel"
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
    // Until the chip can take a command: its status byte, no fixed wait.
    for (int tries = 0; tries < 100; ++tries) {
        rx_.Read_Status();
        if (!rx_.answered() || (rx_.readings().Status & si::kStatusCts) != 0) break;
    }
    if (plan_.band == SweepBand::Fm) {
        rx_.FM_Tune_Status();
    } else {
        rx_.AM_Tune_Status();
    }
    if (!line_.isOpen()) {
        message_ = "the port's device went away (adapter unplugged or the device hung up)";
        return false;
    }
    r = WatchReading{};
    r.sinceStartNs = nowNs_() - startNs_;
    r.answered = rx_.answered();
    r.readings = rx_.readings();
    if (r.answered) peak_ = std::max(peak_, r.readings.RSSI);
    r.peakRssi = peak_;
    if (plan_.band == SweepBand::Am && r.answered) {
        r.capacitancePf = receiver::antennaCapacitancePf(r.readings.AntCap);
        r.inductanceUh = receiver::coilInductanceUh(r.readings.Freq, r.capacitancePf);
        r.stop = receiver::capacitorStop(r.readings.AntCap);
    }
    return true;
}

void Watch::finish() {
    if (!started_) return;
    started_ = false;
    line_.TXD(0);
    line_.CLOSECOM();
}

std::string watchLine(const WatchPlan& plan, const WatchReading& r, int columns) {
    char head[48];
    if (plan.band == SweepBand::Fm) {
        std::snprintf(head, sizeof head, "%3d.%02d MHz", plan.channel / 100, plan.channel % 100);
    } else {
        std::snprintf(head, sizeof head, "%5d kHz", plan.channel);
    }
    if (!r.answered) return std::string(head) + "  no answer from the chip";
    char tail[160];
    if (plan.band == SweepBand::Fm) {
        std::snprintf(tail, sizeof tail, " %3d dBuV  SNR %2d dB  cap %3d  peak %d dBuV",
                      r.readings.RSSI, r.readings.SNR, r.readings.AntCap, r.peakRssi);
    } else {
        std::snprintf(tail, sizeof tail,
                      " %3d dBuV  SNR %2d dB  cap %4d %7.2f pF  %s  peak %d dBuV", r.readings.RSSI,
                      r.readings.SNR, r.readings.AntCap, r.capacitancePf, inductanceText(r).c_str(),
                      r.peakRssi);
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
std::string watchCsvHeader(SweepBand band) {
    return "time_s," + csvHeader(band);
}

std::string watchCsvLine(SweepBand band, const WatchReading& r) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f,", static_cast<double>(r.sinceStartNs) / 1e9);
    std::string line = time;
    if (!r.answered) {  // no frequency either: the reply was a silent bus's 0xFF
        line += band == SweepBand::Fm ? ",,,,no answer" : ",,,,,,no answer";
        return line;
    }
    SweepRow row;
    row.channel = r.readings.Freq;
    row.readings = r.readings;
    row.capacitancePf = r.capacitancePf;
    row.inductanceUh = r.inductanceUh;
    row.result =
        r.stop == receiver::CapacitorStop::None ? SweepRow::Result::Ok : SweepRow::Result::EndStop;
    line += csvLine(band, row);
    return line;
}

}  // namespace app
