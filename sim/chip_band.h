#pragma once

#include <cstdint>
#include <map>

#include "sim/band_model.h"

namespace sim {

struct ChipTiming;

// What differs between the chip's two receive functions, in one place: its commands, its
// tunable range, its properties and how long it takes to tune.
struct ChipBand {
    bool fm;
    int tuneFreq;  // commands of the band
    int seekStart;
    int tuneStatus;
    int rsqStatus;  // -1: none the board knows
    int minFreq;    // tunable range: FM in 10 kHz units, AM in kHz
    int maxFreq;
    int kHzPerUnit;
    int seekBottom;  // properties of the band
    int seekTop;
    int spacing;
    int snrThreshold;
    int rssiThreshold;
    std::int64_t ChipTiming::*channelNs;  // a tune, and each channel of a seek
    Signal (BandModel::*signal)(int, std::int64_t) const;
};

extern const ChipBand kFmBand;
extern const ChipBand kAmBand;

// Property values after POWER_UP (and after a reset).
const std::map<int, int>& defaultProperties();
// Whether property `number` exists in the FM (or else the AM) receive function.
bool propertyInFunction(int number, bool fm);

}  // namespace sim
