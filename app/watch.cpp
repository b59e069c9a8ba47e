/*
 * Follows the reception of one channel over time. A text such as AM:1100 is parsed to a plan,
 * `Watch` opens a port and tunes to it, and each call of `next` then takes one reading, which the
 * free functions turn into a terminal line or a CSV row. `start` has to succeed first, since it
 * tunes the chip and sets the time the readings count from. `Watch` carries the peak from reading
 * to reading and leaves the reason for a failure in `message_`. `finish` closes the port and is
 * needed after a failed tune too.
 */
#include "app/watch.h"

#include <algorithm>
#include <cctype>
#include <charconv>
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

// At an end stop the inductance is only a bound: a High stop gives "less than", a Low stop "more
// than". The short form also names the stop, so 180.5 at High reads "<180.50 uH END STOP" instead
// of "< 180.50 uH".
std::string stopText(const WatchReading& r, bool shortForm) {
    char text[96];
    switch (r.stop) {
        case receiver::CapacitorStop::High:
            std::snprintf(text, sizeof text, shortForm ? "<%.2f uH END STOP" : "< %.2f uH",
                          r.inductanceUh);
            return text;
        case receiver::CapacitorStop::Low:
            std::snprintf(text, sizeof text, shortForm ? ">%.2f uH END STOP" : "> %.2f uH",
                          r.inductanceUh);
            return text;
        case receiver::CapacitorStop::None:
            break;
    }
    std::snprintf(text, sizeof text, "%.2f uH", r.inductanceUh);
    return text;
}

}  // namespace

// Gives either a plan or the reason there is none. The band may be in any case, and FM channels
// count in hundredths of a MHz, so 9140 is 91.40 MHz.
ParsedWatch parseWatchPlan(std::string_view text) {
    const std::string usage = "a channel to watch is BAND:FREQ, e.g. AM:1100 or FM:9140";
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return {std::nullopt, usage};
    std::string band(text.substr(0, colon));
    // `toupper` is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned first.
    for (char& c : band) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const receiver::BandRange* range = band == "FM"   ? &receiver::kFmRange
                                       : band == "AM" ? &receiver::kAmRange
                                                      : nullptr;
    if (!range)
        return {std::nullopt,
                "unknown band '" + std::string(text.substr(0, colon)) + "': FM or AM"};
    const std::string_view number = text.substr(colon + 1);
    int channel = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), channel);
    // Parsing stops at the first character that is no digit, so the end must be reached as well:
    // "91.4" stops at the dot and is refused. A number too large for an int is caught by `ec`.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
        return {std::nullopt, usage + " (a whole number)"};
    }
    if (channel < range->min || channel > range->max) {
        return {std::nullopt, std::string(range->name) + " channels lie from " +
                                  std::to_string(range->min) + " to " + std::to_string(range->max) +
                                  " (" + range->unit + ")"};
    }
    return {WatchPlan{band == "FM" ? SweepBand::Fm : SweepBand::Am, channel}, {}};
}

Watch::Watch(line::LineInterface& line, WatchPlan plan, std::function<std::int64_t()> nowNs)
    : line_(line), plan_(plan), nowNs_(std::move(nowNs)), rx_(line) {}

// Gives 0 when readings can begin, 2 when neither port opened, and 1 when the port opened but the
// tune failed. COM2 is tried before COM1.
int Watch::start() {
    const int port = line::openFirstPort(line_, {2, 1});
    if (port == 0) {
        message_ = "COM2 and COM1 did not open (see --probe)";
        return 2;
    }
    // Set as soon as the port is open, so that `finish` closes it even when the tune below fails.
    started_ = true;
    receiver::BandStartup startup(rx_, [](int) {});  // the chip comes up at full volume anyway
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
    // Taken after the tune, so the start-up does not count in the readings' times.
    startNs_ = nowNs_();
    return 0;
}

// False means the device is gone and the watch is over. A chip that does not answer still gives
// true, with `answered` false in the reading, so the caller can go on.
bool Watch::next(WatchReading& r) {
    if (!line_.isOpen()) {
        message_ = "the port's device went away (adapter unplugged or the device hung up)";
        return false;
    }
    // Until the chip can take a command: its status byte, no fixed wait.
    for (int tries = 0; tries < 100; ++tries) {
        // Ends at clear-to-send or at the first missing answer. After 100 tries the tune status is
        // asked for anyway, so a stuck chip cannot hold the loop.
        rx_.Read_Status();
        if (!rx_.answered() || (rx_.readings().Status & si::kStatusCts) != 0) break;
    }
    if (plan_.band == SweepBand::Fm) {
        rx_.FM_Tune_Status();
    } else {
        rx_.AM_Tune_Status();
    }
    // Checked again because the device can go during the commands above; it would otherwise pass
    // for a silent chip.
    if (!line_.isOpen()) {
        message_ = "the port's device went away (adapter unplugged or the device hung up)";
        return false;
    }
    r = WatchReading{};
    r.sinceStartNs = nowNs_() - startNs_;
    r.answered = rx_.answered();
    r.readings = rx_.readings();
    // Only answered readings can raise the peak, and nothing lowers it: 40, 52, 47 give peaks of
    // 40, 52, 52.
    if (r.answered) peak_ = std::max(peak_, r.readings.RSSI);
    r.peakRssi = peak_;
    // Capacitance comes first, as the inductance is worked out from it and the frequency. For FM
    // these fields keep their defaults.
    if (plan_.band == SweepBand::Am && r.answered) {
        r.capacitancePf = receiver::antennaCapacitancePf(r.readings.AntCap);
        r.inductanceUh = receiver::coilInductanceUh(r.readings.Freq, r.capacitancePf);
        r.stop = receiver::capacitorStop(r.readings.AntCap);
    }
    return true;
}

void Watch::finish() {
    // Makes a second call, or one without an open port, do nothing.
    if (!started_) return;
    started_ = false;
    line_.TXD(0);
    line_.CLOSECOM();
}

// Keeps the line to one column less than `columns`. With zero or fewer columns there is no bar and
// no cut.
std::string watchLine(const WatchPlan& plan, const WatchReading& r, int columns) {
    char head[48];
    if (plan.band == SweepBand::Fm) {
        // Two digits after the point keep the zero: 9105 gives 91.05.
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
                      r.readings.SNR, r.readings.AntCap, r.capacitancePf, stopText(r, true).c_str(),
                      r.peakRssi);
    }
    // The bar takes what room is left, up to 24 places, with the peak marked.
    const int fixed = static_cast<int>(std::strlen(head) + std::strlen(tail)) + 4;
    // The 4 in `fixed` stands for two spaces and the two brackets. For FM with a two-digit peak,
    // head and tail take 10 and 43 characters, so 80 columns leave 80 - 1 - 57 = 22 places.
    const int width = std::min(24, columns - 1 - fixed);
    std::string line = head;
    if (width >= 4) {
        const auto place = [width](int dbuv) {
            // Scales to whole places, rounding down: 40 dBuV in 22 places gives 11. Values beyond
            // the scale are held at an empty or a full bar.
            return std::clamp(dbuv * width / kBarTopDbuv, 0, width);
        };
        std::string bar(static_cast<std::size_t>(width), ' ');
        std::fill_n(bar.begin(), place(r.readings.RSSI), '#');
        const int peak = place(r.peakRssi);
        // Written after the fill so the mark shows over it. `peak` counts places, so its index is
        // one less, and a peak of zero has no place to mark.
        if (peak > 0) bar[static_cast<std::size_t>(peak - 1)] = '|';
        line += "  [" + bar + "]";
    }
    line += tail;
    if (columns > 0 && static_cast<int>(line.size()) > columns - 1) {
        line.resize(static_cast<std::size_t>(std::max(0, columns - 1)));
    }
    return line;
}

// The columns have to match what `watchCsvLine` writes: six for FM, eight for AM.
std::string watchCsvHeader(SweepBand band) {
    if (band == SweepBand::Fm) return "time_s,frequency_MHz,rssi_dBuV,snr_dB,antcap,result";
    return "time_s,frequency_kHz,rssi_dBuV,snr_dB,antcap,capacitance_pF,inductance_uH,result";
}

// Each branch writes its band's full number of fields, leaving unknown ones empty, so the result
// stays in the last column.
std::string watchCsvLine(SweepBand band, const WatchReading& r) {
    char text[200];
    const double s = static_cast<double>(r.sinceStartNs) / 1e9;
    const auto& v = r.readings;
    if (band == SweepBand::Fm) {
        if (!r.answered) {
            std::snprintf(text, sizeof text, "%.3f,,,,,no answer", s);
        } else {
            std::snprintf(text, sizeof text, "%.3f,%d.%02d,%d,%d,%d,ok", s, v.Freq / 100,
                          v.Freq % 100, v.RSSI, v.SNR, v.AntCap);
        }
        return text;
    }
    if (!r.answered) {
        std::snprintf(text, sizeof text, "%.3f,,,,,,,no answer", s);
    } else if (r.stop != receiver::CapacitorStop::None) {
        // The inductance is left empty at an end stop, as it would be a bound and not a measured
        // value.
        std::snprintf(text, sizeof text, "%.3f,%d,%d,%d,%d,%.3f,,end stop", s, v.Freq, v.RSSI,
                      v.SNR, v.AntCap, r.capacitancePf);
    } else {
        std::snprintf(text, sizeof text, "%.3f,%d,%d,%d,%d,%.3f,%.2f,ok", s, v.Freq, v.RSSI, v.SNR,
                      v.AntCap, r.capacitancePf, r.inductanceUh);
    }
    return text;
}

}  // namespace app
