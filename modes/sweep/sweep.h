#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line/line_interface.h"
#include "receiver/band_startup.h"
#include "receiver/receiver.h"
#include "receiver/receiver_readings.h"

namespace app {

enum class SweepBand { Fm, Am };

// Channels from..to, step apart: FM in 10 kHz units (8750 = 87.50 MHz), AM in kHz.
struct SweepPlan {
    SweepBand band = SweepBand::Am;
    int from = 0;
    int to = 0;
    int step = 1;
    int channels() const { return (to - from) / step + 1; }
};

// What plans of the modes are made of: a band name ("AM", "fm"), whole numbers, and channels
// that must lie where the chip tunes. Each gives nothing and says why in `error` when it fails.
std::optional<SweepBand> bandNamed(std::string_view name, std::string& error);
std::optional<int> wholeNumber(std::string_view text);
// Empty when `from` to `to` lies in the band, else "AM channels lie from 149 to 23000 (kHz)".
std::string outsideBand(SweepBand band, int from, int to);

// "AM:531-1602:9" or "FM:8750-10800:10": the plan, or one line saying what is wrong with it.
struct ParsedSweep {
    std::optional<SweepPlan> plan;
    std::string error;
};
ParsedSweep parseSweepPlan(std::string_view text);

// One channel of a sweep.
struct SweepRow {
    // Refused: the chip answered with ERR. NoAnswer: nothing acknowledged the address. EndStop:
    // measured, but the antenna capacitor sits at an end of its range (AM), so the coil does not
    // resonate there and the inductance worked out is only a bound.
    enum class Result { Ok, Timeout, Refused, NoAnswer, EndStop };
    int channel = 0;  // as tuned, in the band's units
    Result result = Result::Ok;
    receiver::ReceiverReadings readings;  // from the tune status (Ok only)
    double capacitancePf = 0;             // AM, by the window's own formulas
    double inductanceUh = 0;
};

struct SweepSetup {
    std::function<std::int64_t()> nowNs;  // monotonic, ns
    std::function<bool()> stopRequested = [] { return false; };
    double timeoutMs = 500;  // for one tune to complete
    // Told when the receiver has started in the band and the first channel is next.
    std::function<void()> onBandStarted = [] {};
    // Told of each channel as soon as it is measured, with how many are done of how many.
    std::function<void(const SweepRow&, int done, int total)> onRow = [](const SweepRow&, int,
                                                                         int) {};
    // Told what the band's start had to do otherwise (no reset through TXD), once.
    receiver::Notice notice = [](const std::string&) {};
};

struct SweepResult {
    int status = 0;  // 0 all tuned, 1 a channel failed or the sweep was stopped, 2 no port
    int port = 0;    // COMn swept on
    std::vector<SweepRow> rows;
    std::string message;  // for standard error: no port, or how the sweep ended
};

// Tunes one channel and waits for the chip to report the tune complete: the tune frame, its own
// verdict (ERR: refused), then GET_INT_STATUS from when the tune can first have ended until
// STCINT, ERR, no answer, or `timeoutMs`. Gives Ok, Refused, NoAnswer or Timeout.
SweepRow::Result tuneChannel(receiver::Receiver& rx, SweepBand band, int channel,
                             const std::function<std::int64_t()>& nowNs, double timeoutMs);

// Opens the port as the window does (COM2, else COM1); where its CTS does not follow SDA (the
// read-back measured at the open) nothing could be read, and it stops there with status 1.
// Starts the receiver in the band with the band's start-up sequence, then for each channel tunes,
// polls GET_INT_STATUS until the chip reports the tune complete (STCINT) or the time-out passes,
// and reads the tune status. A stop request ends the sweep between two channels; a port whose
// device went away ends it at the next frame, keeping the channels measured before. The port is let
// go at the end as a window close does (TXD off, then closed).
SweepResult runSweep(line::LineInterface& line, const SweepPlan& plan, const SweepSetup& setup);

// The CSV of a sweep: a header naming the units, and one line per channel.
std::string csvHeader(SweepBand band);
std::string csvLine(SweepBand band, const SweepRow& row);

// What an AM sweep tells of its coil: the median inductance over the channels where it resonates
// with the chip's capacitor, the part of the swept range that coil and capacitor tune, and the
// coils that would tune all of it (from > to: no one coil can, the range is wider than the
// capacitor's).
struct CoilAdvice {
    int measured = 0;  // channels with an inductance (no end stops); none: no advice
    double medianUh = 0;
    double tunesFromKhz = 0;  // within the swept range
    double tunesToKhz = 0;
    double coversFromUh = 0;
    double coversToUh = 0;
};
CoilAdvice adviseCoil(const SweepPlan& plan, const std::vector<SweepRow>& rows);
// One line for people, its two parts apart by "; ": "coil 620.06 uH (median of 120 channels):
// tunes 531 to 1602 kHz of the swept 531 to 1602 kHz with the chip's capacitor; all of it takes a
// coil of 55.80 to 1506.84 uH".
std::string adviceLine(const SweepPlan& plan, const CoilAdvice& advice);

// The progress line for a terminal: channels done, a bar, and the time left. With `columns`, the
// terminal's width, the line fits into one less than that (a line that filled the last column
// would wrap on some terminals): the bar shrinks, and goes where even that is too wide.
std::string progressLine(int done, int total, double elapsedSeconds, int columns = 0);

}  // namespace app
