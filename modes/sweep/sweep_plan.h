#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "receiver/bands.h"

namespace modes {

using receiver::Band;

// Channels from..to, step apart: FM in 10 kHz units (8750 = 87.50 MHz), AM in kHz.
struct SweepPlan {
    Band band = Band::Am;
    int from = 0;
    int to = 0;
    int step = 1;
    int channels() const { return (to - from) / step + 1; }
};

// One channel to watch: FM in 10 kHz units, AM in kHz.
struct WatchPlan {
    Band band = Band::Am;
    int channel = 0;
};

// What plans of the modes are made of: a band name ("AM", "fm"), whole numbers, and channels
// that must lie where the chip tunes. Each gives nothing and says why in `error` when it fails.
std::optional<Band> bandNamed(std::string_view name, std::string& error);
std::optional<int> wholeNumber(std::string_view text);
// Empty when `from` to `to` lies in the band, else "AM channels lie from 149 to 23000 (kHz)".
std::string outsideBand(Band band, int from, int to);

// "AM:531-1602:9" or "FM:8750-10800:10": the plan, or one line saying what is wrong with it.
struct ParsedSweep {
    std::optional<SweepPlan> plan;
    std::string error;
};
ParsedSweep parseSweepPlan(std::string_view text);

// "AM:1100" or "FM:9140": the plan, or one line saying what is wrong with it.
struct ParsedWatch {
    std::optional<WatchPlan> plan;
    std::string error;
};
ParsedWatch parseWatchPlan(std::string_view text);

}  // namespace modes
