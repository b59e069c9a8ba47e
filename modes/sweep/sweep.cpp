#include "modes/sweep/sweep.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "line/bus_cost.h"
#include "line/i2c_bus.h"
#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/bands.h"
#include "receiver/coil_formulas.h"
#include "receiver/commands.h"
#include "receiver/receiver.h"

namespace app {
namespace {

namespace si = receiver::si4735;

using receiver::BandRange;
using receiver::kAmRange;
using receiver::kFmRange;

const BandRange& rangeOf(SweepBand band) {
    return band == SweepBand::Fm ? kFmRange : kAmRange;
}

}  // namespace

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

namespace {

// After a tune frame: the chip's verdict on the frame itself (ERR: it refused the frequency),
// where `verdict` asks for it, then GET_INT_STATUS until the tune is complete (STCINT), the chip
// refuses that (ERR), nothing answers, or the time-out passes. Stops asking once the port has
// gone. The first poll waits for `firstPollNs`, when the tune can first have ended; the status
// byte read right after the tune frame (its verdict) fills part of that wait.
SweepRow::Result tuneOutcome(receiver::Receiver& rx, const std::function<std::int64_t()>& nowNs,
                             double timeoutMs, std::int64_t firstPollNs, bool verdict) {
    const std::int64_t deadline = nowNs() + static_cast<std::int64_t>(timeoutMs * 1e6);
    const auto untilFirstPoll = [&] {
        if (firstPollNs > nowNs()) rx.wait(static_cast<double>(firstPollNs - nowNs()) / 1e6);
    };
    if (verdict) {
        rx.Read_Status();
    } else {
        untilFirstPoll();
        rx.Get_Int_Status();
    }
    for (bool first = verdict;; first = false) {
        const int status = rx.readings().Status;
        if (!rx.line().isOpen() || !rx.answered()) return SweepRow::Result::NoAnswer;
        if ((status & si::kStatusErr) != 0) return SweepRow::Result::Refused;
        if ((status & si::kStatusStcInt) != 0) return SweepRow::Result::Ok;
        if (nowNs() > deadline) return SweepRow::Result::Timeout;
        if (first) untilFirstPoll();
        rx.Get_Int_Status();
    }
}

// How long a GET_INT_STATUS poll takes until the chip puts its status byte on the bus: the
// command frame and the read address, ms, at the port's pace (its line calls and its late CTS).
double pollLeadMs(line::PortPace pace) {
    const auto whole = line::busCostOf(
        [](line::LineInterface& l) { receiver::Receiver(l).Get_Int_Status(); }, pace);
    const auto statusByte = line::busCostOf(
        [](line::LineInterface& l) {
            line::I2cBus bus(l);
            bus.i2cIn();
            bus.i2cNak();
            bus.i2cStop();
        },
        pace);
    return whole.timeMs - statusByte.timeMs;
}

// The chip takes its status byte at the read address's acknowledge, before that byte's 2.2 ms
// pause, and the program's own time between two line calls adds to every step: the poll starts
// that much later, ms, so that the status it reads is taken after the tune can have ended.
constexpr double kPollMarginMs = line::I2cBus::kAckPauseMs + 0.5;

ParsedSweep bad(std::string text) {
    return {std::nullopt, std::move(text)};
}

}  // namespace

std::optional<SweepBand> bandNamed(std::string_view name, std::string& error) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == kFmRange.name) return SweepBand::Fm;
    if (upper == kAmRange.name) return SweepBand::Am;
    error = "unknown band '" + std::string(name) + "': FM or AM";
    return std::nullopt;
}

std::string outsideBand(SweepBand band, int from, int to) {
    const BandRange& r = rangeOf(band);
    if (from >= r.min && to <= r.max) return {};
    return std::string(r.name) + " channels lie from " + std::to_string(r.min) + " to " +
           std::to_string(r.max) + " (" + r.unit + ")";
}

ParsedSweep parseSweepPlan(std::string_view text) {
    const std::string usage =
        "a sweep is BAND:FROM-TO:STEP, e.g. AM:531-1602:9 or FM:8750-10800:10";
    const auto colon = text.find(':');
    const auto dash = text.find('-', colon == std::string_view::npos ? 0 : colon);
    const auto colon2 = text.find(':', dash == std::string_view::npos ? 0 : dash);
    if (colon == std::string_view::npos || dash == std::string_view::npos ||
        colon2 == std::string_view::npos) {
        return bad(usage);
    }
    std::string error;
    const auto band = bandNamed(text.substr(0, colon), error);
    if (!band) return bad(error);
    const auto from = wholeNumber(text.substr(colon + 1, dash - colon - 1));
    const auto to = wholeNumber(text.substr(dash + 1, colon2 - dash - 1));
    const auto step = wholeNumber(text.substr(colon2 + 1));
    if (!from || !to || !step) return bad(usage + " (whole numbers)");
    if (*step <= 0) return bad("the step must be at least 1");
    if (*from > *to) return bad("FROM is above TO");
    if (std::string outside = outsideBand(*band, *from, *to); !outside.empty()) return bad(outside);
    SweepPlan plan;
    plan.band = *band;
    plan.from = *from;
    plan.to = *to;
    plan.step = *step;
    return {plan, {}};
}

SweepRow::Result tuneChannel(receiver::Receiver& rx, SweepBand band, int channel,
                             const std::function<std::int64_t()>& nowNs, double timeoutMs) {
    const BandRange& range = rangeOf(band);
    const auto tune = [&] {
        if (band == SweepBand::Fm) {
            rx.FM_Tune_Freq(channel);
        } else {
            rx.AM_Tune_Freq(channel);
        }
    };
    tune();
    // The first poll starts so that the chip's status byte goes out just as the tune can first
    // have ended: no fixed poll rhythm, no poll that can only say "not yet". On a port slow
    // enough that the tune frame's verdict and the poll's lead together outlast the tune, the
    // verdict would hold up the poll: it is read only where the tune does not complete.
    const line::ReadBack port = rx.line().readBack();
    const line::PortPace pace{port.lineCallNs, port.delayNs, port.ctsReadNs};
    const double leadMs = pollLeadMs(pace);
    const double verdictMs =
        line::busCostOf([](line::LineInterface& l) { receiver::Receiver(l).Read_Status(); }, pace)
            .timeMs;
    const bool verdictFirst = verdictMs + leadMs <= range.tuneMs;
    const auto firstPollAfterNs =
        static_cast<std::int64_t>((range.tuneMs - leadMs + kPollMarginMs) * 1e6);
    const SweepRow::Result outcome =
        tuneOutcome(rx, nowNs, timeoutMs, nowNs() + firstPollAfterNs, verdictFirst);
    if (outcome != SweepRow::Result::Timeout || verdictFirst || !rx.line().isOpen()) {
        return outcome;
    }
    // A tune that never completed may be one the chip refused: asked again, its verdict tells.
    tune();
    rx.Read_Status();
    if (!rx.answered()) return SweepRow::Result::NoAnswer;
    return (rx.readings().Status & si::kStatusErr) != 0 ? SweepRow::Result::Refused : outcome;
}

SweepResult runSweep(line::LineInterface& line, const SweepPlan& plan, const SweepSetup& setup) {
    SweepResult result;
    const int port = line::openFirstPort(line, {2, 1});
    if (port == 0) {
        result.status = 2;
        result.message = "COM2 and COM1 did not open (see --probe)";
        return result;
    }
    result.port = port;
    if (!line.readBack().follows) {
        result.status = 1;
        result.message = "COM" + std::to_string(port) +
                         "'s CTS does not follow SDA, so nothing on the bus can be read (see "
                         "--probe)";
        line.TXD(0);
        line.CLOSECOM();
        return result;
    }
    const bool fm = plan.band == SweepBand::Fm;
    receiver::Receiver rx(line);
    // The chip comes up at full volume anyway.
    receiver::BandStartup startup(
        rx, [](int) {}, setup.notice);
    if (fm) {
        startup.startFm();
    } else {
        startup.startAm();
    }
    setup.onBandStarted();

    const int total = plan.channels();
    const auto after = [&] {
        return " after " + std::to_string(result.rows.size()) + " of " + std::to_string(total) +
               " channels";
    };
    // A pulled adapter drops the port at its first failed line call: the sweep stops at the next
    // frame rather than write every later channel as read from a bus that is not there.
    const auto wentAway = [&] {
        if (line.isOpen()) return false;
        result.message = "COM" + std::to_string(port) + "'s device went away" + after() +
                         " (adapter unplugged or the device hung up)";
        return true;
    };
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
        SweepRow row;
        row.channel = plan.from + i * plan.step;
        row.result = tuneChannel(rx, plan.band, row.channel, setup.nowNs, setup.timeoutMs);
        if (row.result == SweepRow::Result::Ok) {
            if (fm) {
                rx.FM_Tune_Status();
            } else {
                rx.AM_Tune_Status();
            }
            if (!rx.answered()) row.result = SweepRow::Result::NoAnswer;
        }
        if (wentAway()) {  // this channel was not measured
            failed = true;
            break;
        }
        if (row.result == SweepRow::Result::Ok) {
            row.readings = rx.readings();
            if (!fm) {
                row.capacitancePf = receiver::antennaCapacitancePf(row.readings.AntCap);
                row.inductanceUh = receiver::coilInductanceUh(row.readings.Freq, row.capacitancePf);
                if (receiver::capacitorStop(row.readings.AntCap) != receiver::CapacitorStop::None) {
                    row.result = SweepRow::Result::EndStop;
                }
            }
        } else {
            failed = true;
        }
        result.rows.push_back(row);
        setup.onRow(row, i + 1, total);
    }

    line.TXD(0);
    line.CLOSECOM();
    result.status = failed ? 1 : 0;
    return result;
}

std::string csvHeader(SweepBand band) {
    if (band == SweepBand::Fm) return "frequency_MHz,rssi_dBuV,snr_dB,antcap,result";
    return "frequency_kHz,rssi_dBuV,snr_dB,antcap,capacitance_pF,inductance_uH,result";
}

std::string csvLine(SweepBand band, const SweepRow& row) {
    char text[160];
    const bool fm = band == SweepBand::Fm;
    if (fm) {
        std::snprintf(text, sizeof text, "%d.%02d", row.channel / 100, row.channel % 100);
    } else {
        std::snprintf(text, sizeof text, "%d", row.channel);
    }
    std::string line = text;
    const auto& r = row.readings;
    switch (row.result) {
        case SweepRow::Result::EndStop:
            // The capacitance is what the capacitor is at; no inductance follows from it.
            std::snprintf(text, sizeof text, ",%d,%d,%d,%.3f,,end stop", r.RSSI, r.SNR, r.AntCap,
                          row.capacitancePf);
            return line + text;
        case SweepRow::Result::Ok:
            if (fm) {
                std::snprintf(text, sizeof text, ",%d,%d,%d,ok", r.RSSI, r.SNR, r.AntCap);
            } else {
                std::snprintf(text, sizeof text, ",%d,%d,%d,%.3f,%.2f,ok", r.RSSI, r.SNR, r.AntCap,
                              row.capacitancePf, row.inductanceUh);
            }
            return line + text;
        case SweepRow::Result::Timeout:
            return line + (fm ? ",,,,tune timeout" : ",,,,,,tune timeout");
        case SweepRow::Result::Refused:
            return line + (fm ? ",,,,refused" : ",,,,,,refused");
        case SweepRow::Result::NoAnswer:
            return line + (fm ? ",,,,no answer" : ",,,,,,no answer");
    }
    return line;
}

CoilAdvice adviseCoil(const SweepPlan& plan, const std::vector<SweepRow>& rows) {
    CoilAdvice a;
    if (plan.band != SweepBand::Am) return a;
    std::vector<double> coils;
    for (const SweepRow& row : rows) {
        if (row.result == SweepRow::Result::Ok && row.inductanceUh > 0) {
            coils.push_back(row.inductanceUh);
        }
    }
    a.measured = static_cast<int>(coils.size());
    if (coils.empty()) return a;
    std::sort(coils.begin(), coils.end());
    const std::size_t n = coils.size();
    a.medianUh = n % 2 == 1 ? coils[n / 2] : (coils[n / 2 - 1] + coils[n / 2]) / 2;
    const double minPf = receiver::antennaCapacitancePf(receiver::kAntCapMin);
    const double maxPf = receiver::antennaCapacitancePf(receiver::kAntCapMax);
    a.tunesFromKhz = std::max<double>(plan.from, receiver::resonanceKhz(a.medianUh, maxPf));
    a.tunesToKhz = std::min<double>(plan.to, receiver::resonanceKhz(a.medianUh, minPf));
    // The bottom of the range needs the whole capacitor, the top the least of it.
    a.coversFromUh = receiver::coilInductanceUh(plan.from, maxPf);
    a.coversToUh = receiver::coilInductanceUh(plan.to, minPf);
    return a;
}

std::string adviceLine(const SweepPlan& plan, const CoilAdvice& a) {
    char text[320];
    if (a.measured == 0) {
        std::snprintf(text, sizeof text,
                      "no channel from %d to %d kHz resonates with the chip's capacitor: no "
                      "inductance measured",
                      plan.from, plan.to);
        return text;
    }
    std::string tunes;
    if (a.tunesFromKhz > a.tunesToKhz) {
        tunes = "tunes none of";
    } else {
        std::snprintf(text, sizeof text, "tunes %.0f to %.0f kHz of", a.tunesFromKhz, a.tunesToKhz);
        tunes = text;
    }
    std::string covers;
    if (a.coversFromUh <= a.coversToUh) {
        std::snprintf(text, sizeof text, "all of it takes a coil of %.2f to %.2f uH",
                      a.coversFromUh, a.coversToUh);
    } else {
        std::snprintf(text, sizeof text,
                      "no one coil tunes all of it: the range is wider than the capacitor's");
    }
    covers = text;
    std::snprintf(text, sizeof text,
                  "coil %.2f uH (median of %d channel%s): %s the swept %d to %d kHz with the "
                  "chip's capacitor; %s",
                  a.medianUh, a.measured, a.measured == 1 ? "" : "s", tunes.c_str(), plan.from,
                  plan.to, covers.c_str());
    return text;
}

std::string progressLine(int done, int total, double elapsedSeconds, int columns) {
    constexpr int kWidth = 30;
    const double left = done > 0 ? elapsedSeconds / done * (total - done) : 0;
    const int seconds = static_cast<int>(std::lround(left));
    char count[48];
    std::snprintf(count, sizeof count, "%5d/%d channels", done, total);
    char time[48];
    std::snprintf(time, sizeof time, "%d:%02d left", seconds / 60, seconds % 60);
    const int fixed = static_cast<int>(std::strlen(count) + std::strlen(time)) + 4;  // " [] "
    int width = kWidth;
    if (columns > 0) width = std::min(kWidth, columns - 1 - fixed);
    if (width < 3) {
        std::string bare = std::string(count) + " " + time;
        if (columns > 0 && static_cast<int>(bare.size()) > columns - 1)
            bare.resize(static_cast<std::size_t>(std::max(0, columns - 1)));
        return bare;
    }
    const int filled = total > 0 ? done * width / total : width;
    std::string line = count;
    line += " [";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(width - filled), ' ');
    line += "] ";
    line += time;
    return line;
}

}  // namespace app
