#pragma once

#include <optional>
#include <string>
#include <vector>

#include "receiver/bands.h"
#include "receiver/receiver_readings.h"

namespace modes {

using receiver::Band;

// One channel of a sweep, as its table holds it.
struct SweepRow {
    // Refused: the chip answered with ERR. NoAnswer: nothing acknowledged the address. EndStop:
    // measured, but the antenna capacitor sits at an end of its range (AM), so the coil does not
    // resonate there and the inductance worked out is only a bound.
    enum class Result { Ok, Timeout, Refused, NoAnswer, EndStop };
    static constexpr int kNoFrequency = -1;  // a reading with no frequency (a silent bus)
    int channel = 0;                         // as tuned, in the band's units
    Result result = Result::Ok;
    receiver::ReceiverReadings readings;  // from the tune status (Ok and EndStop only)
    double capacitancePf = 0;             // AM, by the window's own formulas
    double inductanceUh = 0;
};

// The table of a sweep (--sweep writes it, the watch's log uses its rows, --compare reads it):
// a header naming the columns with their units, and one line per channel. The columns of each
// band are defined once, for the writing and the reading alike.
std::string csvHeader(Band band);
std::string csvLine(Band band, const SweepRow& row);

// A table as --sweep wrote it: the band (from its header) and per channel the frequency (kHz,
// or MHz in FM), the signal and, in AM where it was measured, the coil inductance.
struct SweepTable {
    std::string name;  // the file's name, for the legend
    Band band = Band::Am;
    struct Point {
        double frequency = 0;
        std::optional<double> rssiDbuv;
        std::optional<double> inductanceUh;
    };
    std::vector<Point> points;
};

// Reads one table; on failure nothing, with `error` saying what is wrong in one line.
std::optional<SweepTable> readSweepTable(const std::string& path, std::string& error);

}  // namespace modes
