#include "sim/band_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "os/time_units.h"

namespace sim {

BandModel::BandModel(std::vector<Station> fm, std::vector<Station> am)
    : fm_(std::move(fm)), am_(std::move(am)) {}

namespace {

// The RDS programmes of the typical evening, one for each way stations are seen to send it.
// Texts are in the RDS character set: 0x99 is a u with umlaut.
std::shared_ptr<const RdsProgramme> benchFm() {
    RdsProgramme p;
    p.pi = 0xD3C2;
    p.ps = {"BENCH FM"};
    p.pty = 10;  // pop music
    p.tp = true;
    p.radiotexts = {"The Resistors - Ohm Sweet Ohm", "Bench FM: tuned by hand since 1998"};
    p.rtSeconds = 20;
    p.textStyle = TextStyle::Ended;
    p.clockOffsetHalfHours = 2;
    p.alternatives = {9140, 9420, 10230};
    p.ecc = 0xE0;
    p.language = 0x08;
    p.pin = 31 << 11 | 22 << 6 | 30;  // the 31st, 22:30
    p.ptyName = "SIMULATE";
    p.rtPlus = true;
    return std::make_shared<const RdsProgramme>(std::move(p));
}

std::shared_ptr<const RdsProgramme> rotatingName() {
    RdsProgramme p;
    p.pi = 0xC201;
    p.ps = {"RADIO   ", "SIMULA- ", "TED     ", "M\x99LLER  "};
    p.psSeconds = 4;
    p.pty = 1;  // news
    p.radiotexts = {"Padded to sixty-four characters with spaces, as many stations do"};
    p.textStyle = TextStyle::Padded;
    return std::make_shared<const RdsProgramme>(std::move(p));
}

std::shared_ptr<const RdsProgramme> shortText() {
    RdsProgramme p;
    p.pi = 0x6204;
    p.ps = {"KURZ FM "};
    p.pty = 15;  // other music
    p.radiotexts = {"Short text in 2B groups"};
    p.textStyle = TextStyle::Short;
    p.clockOffsetHalfHours = -10;
    return std::make_shared<const RdsProgramme>(std::move(p));
}

std::shared_ptr<const RdsProgramme> unendedText() {
    RdsProgramme p;
    p.pi = 0x2F01;
    p.ps = {"ENDLESS "};
    p.pty = 3;  // information
    p.radiotexts = {"Traffic at half past"};
    p.textStyle = TextStyle::Unended;
    return std::make_shared<const RdsProgramme>(std::move(p));
}

std::shared_ptr<const RdsProgramme> plain(int pi, const char* ps) {
    RdsProgramme p;
    p.pi = pi;
    p.ps = {ps};
    p.radiotexts = {"Signal strength varies"};
    return std::make_shared<const RdsProgramme>(std::move(p));
}

}  // namespace

BandModel BandModel::typical() {
    return BandModel(
        {
            {8850, {42, 18}},  // no RDS
            {8920, {30, 12}},  // no RDS
            {9140, {50, 25}, 0, 0, benchFm()},
            {9420, {38, 15}, 0, 0, plain(0x5A01, "NOISY FM")},
            {9700, {15, 2}, 0, 0, plain(0x1234, "FAINT   ")},  // at the noise floor
            {9980, {55, 28}, 0, 0, rotatingName()},
            {10230, {45, 20}, 0, 0, shortText()},
            {10590, {35, 14}, 0, 0, unendedText()},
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

const RdsProgramme* BandModel::rds(int f10kHz) const {
    for (const Station& s : fm_) {
        if (s.freq == f10kHz) return s.rds.get();
    }
    return nullptr;
}

Signal BandModel::at(const std::vector<Station>& stations, int freq, std::int64_t nowNs) {
    for (const Station& s : stations) {
        if (s.freq != freq) continue;
        if (s.fadeDb == 0 || s.fadePeriodS <= 0) return s.signal;
        const double phase = 2 * std::numbers::pi * os::secondsOfNs(nowNs) / s.fadePeriodS;
        const int down = static_cast<int>(std::lround(s.fadeDb * (1 - std::cos(phase)) / 2));
        return {s.signal.rssiDbuv - down, std::max(0, s.signal.snrDb - down)};
    }
    // Noise: a few dBuV and almost no SNR, the same each time a channel is visited.
    std::uint32_t h = static_cast<std::uint32_t>(freq) * 2654435761u;
    h ^= h >> 15;
    return {3 + static_cast<int>(h % 8), static_cast<int>((h >> 8) % 3)};
}

}  // namespace sim
