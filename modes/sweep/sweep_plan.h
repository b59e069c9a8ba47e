#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "receiver/bands.h"
#include "receiver/channel_text.h"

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
using WatchPlan = receiver::Channel;

// "AM:531-1602:9" or "FM:8750-10800:10": the plan, or one line saying what is wrong with it.
struct ParsedSweep {
    std::optional<SweepPlan> plan;
    std::string error;
};
ParsedSweep parseSweepPlan(std::string_view text);

// "AM:1100", "FM:9140" or "FM:91.4": the plan, or one line saying what is wrong with it.
struct ParsedWatch {
    std::optional<WatchPlan> plan;
    std::string error;
};
ParsedWatch parseWatchPlan(std::string_view text);

}  // namespace modes
