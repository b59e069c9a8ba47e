#include "sim/band_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "line/time_units.h"

namespace sim {

BandModel::BandModel(std::vector<Station> fm, std::vector<Station> am)
    : fm_(std::move(fm)), am_(std::move(am)) {}

BandModel BandModel::typical() {
    return BandModel(
        {
            {8850, {42, 18}},
            {8920, {30, 12}},
            {9140, {50, 25}},
            {9420, {38, 15}},
            {9700, {15, 2}},
            {9980, {55, 28}},
            {10230, {45, 20}},
            {10590, {35, 14}},
        },
        {
            // long wave
            {153, {40, 15}},
            {183, {38, 14}},
            {207, {30, 10}},
            {234, {44, 18}},
            {252, {28, 9}},
            // medium wave, 9 kHz raster from 531 kHz, and 1000/1045 on the raster through 1000
            {549, {45, 22}},
            {612, {30, 12}},
            {693, {38, 16}},
            {756, {20, 4}},
            {810, {42, 19}},
            {1000, {44, 20}},
            {1045, {36, 14}},
            {1215, {33, 13}},
            {1422, {40, 17}},
            {1575, {27, 8}},
            // off the 9 kHz raster: a station that fades by 30 dB over 20 s and comes back
            {1100, {50, 30}, 30, 20.0},
            // short wave, 5 kHz raster
            {5905, {35, 12}},
            {5960, {31, 10}},
            {6005, {42, 16}},
            {6070, {29, 9}},
            {7265, {37, 13}},
            {9545, {33, 11}},
            {11795, {30, 10}},
        });
}

Signal BandModel::at(const std::vector<Station>& stations, int freq, std::int64_t nowNs) {
    for (const Station& s : stations) {
        if (s.freq != freq) continue;
        if (s.fadeDb == 0 || s.fadePeriodS <= 0) return s.signal;
        const double phase = 2 * std::numbers::pi * line::secondsOfNs(nowNs) / s.fadePeriodS;
        const int down = static_cast<int>(std::lround(s.fadeDb * (1 - std::cos(phase)) / 2));
        return {s.signal.rssiDbuv - down, std::max(0, s.signal.snrDb - down)};
    }
    // Noise: a few dBuV and almost no SNR, the same each time a channel is visited.
    std::uint32_t h = static_cast<std::uint32_t>(freq) * 2654435761u;
    h ^= h >> 15;
    return {3 + static_cast<int>(h % 8), static_cast<int>((h >> 8) % 3)};
}

}  // namespace sim
