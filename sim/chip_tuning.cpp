// The chip's tuner: tunes and seeks as they take their time on the board's clock, and the
// status commands that read it.
#include <algorithm>

#include "sim/chip_band.h"
#include "sim/chip_model.h"
#include "sim/chip_numbers.h"
#include "sim/sim_clock.h"

namespace sim {

using namespace chip;

namespace {

// AM seeks stay inside the band they start in: long wave, medium wave (the seek band
// properties) or short wave.
constexpr int kLongWaveTop = 279;
constexpr int kShortWaveBottom = 2300;
// The stereo blend's thresholds after a power-up, dBuV.
constexpr int kBlendStereoDefault = 49;
constexpr int kBlendMonoDefault = 30;

std::uint8_t hiByte(int v) {
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
std::uint8_t loByte(int v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

int ChipModel::frequency(std::int64_t nowNs) {
    settle(nowNs);
    if (!tuner_.seek) return tuner_.freq;
    const Seek& s = *tuner_.seek;
    const auto stepped = static_cast<int>((nowNs - s.startNs) / (timing_.*band().channelNs));
    return s.from + s.spacing * std::min(stepped, s.channels);
}

void ChipModel::settle(std::int64_t nowNs) {
    // The tuner stood still only from the end of a tune or a seek: RDS counts from there.
    if (tuner_.tuneDoneNs && nowNs >= *tuner_.tuneDoneNs) {
        if (state_ == State::Fm) rds_.retune(*tuner_.tuneDoneNs);
        tuner_.tuneDoneNs.reset();
        tuner_.stcInt = true;
    }
    const std::int64_t channelNs = timing_.*band().channelNs;
    const std::int64_t seekEndNs =
        tuner_.seek ? later(tuner_.seek->startNs, tuner_.seek->channels * channelNs) : 0;
    if (tuner_.seek && nowNs >= seekEndNs) {
        if (state_ == State::Fm) rds_.retune(seekEndNs);
        const Seek s = *tuner_.seek;
        tuner_.freq = s.from + s.spacing * s.channels;
        tuner_.bandLimit = s.bandLimit;
        tuner_.seek.reset();
        tuner_.stcInt = true;
    }
}

// Seeking up, only the top of the band the seek starts in matters.
int ChipModel::seekTop() const {
    if (state_ == State::Am && tuner_.freq <= kLongWaveTop) return kLongWaveTop;
    if (state_ == State::Am && tuner_.freq >= kShortWaveBottom) return band().maxFreq;
    return *property(band().seekTop);
}

void ChipModel::startSeek(std::int64_t nowNs) {
    const int top = seekTop();
    Seek s;
    s.from = tuner_.freq;
    s.spacing = std::max(1, *property(band().spacing));
    s.startNs = nowNs;
    // Up, no wrap: step channel by channel until one is good enough or the band ends.
    for (int f = tuner_.freq + s.spacing;; f += s.spacing) {
        if (f > top) {
            s.bandLimit = true;
            break;
        }
        ++s.channels;
        if (meetsSeekThresholds(signal(f, nowNs))) break;
    }
    tuner_.seek = s;
    tuner_.bandLimit = false;
}

void ChipModel::tuneStatus(bool intAck, bool cancel, std::int64_t nowNs) {
    const int f = frequency(nowNs);
    if (cancel && tuner_.seek) {
        tuner_.freq = f;
        tuner_.seek.reset();
        tuner_.stcInt = true;
        if (state_ == State::Fm) rds_.retune(nowNs);
    }
    const Signal s = signal(f, nowNs);
    const int cap = antenna_.capacitor(f * band().kHzPerUnit, band().fm);
    const auto resp1 = static_cast<std::uint8_t>((tuner_.bandLimit ? 0x80 : 0) |
                                                 (meetsSeekThresholds(s) ? 0x01 : 0));
    // FM byte 6 is the multipath indicator; only byte 7 carries its capacitor.
    reply_ = {0,
              resp1,
              hiByte(f),
              loByte(f),
              loByte(s.rssiDbuv),
              loByte(s.snrDb),
              band().fm ? loByte(0) : hiByte(cap),
              loByte(cap)};
    if (intAck) tuner_.stcInt = false;
}

void ChipModel::rsqStatus(std::int64_t nowNs) {
    const Signal s = signal(frequency(nowNs), nowNs);
    const bool valid = meetsSeekThresholds(s);
    reply_ = {
        0, 0, static_cast<std::uint8_t>(valid ? 0x01 : 0), 0, loByte(s.rssiDbuv), loByte(s.snrDb)};
    if (!band().fm) return;
    // FM: a station worth a seek sends the stereo pilot. The blend is full stereo at or above
    // the stereo threshold, mono at or below the mono one (both at 127: mono always). Two
    // bytes more (frequency offset, multipath), 0 here.
    const int stereoAt = property(FM_BLEND_STEREO_THRESHOLD).value_or(kBlendStereoDefault);
    const int monoAt = property(FM_BLEND_MONO_THRESHOLD).value_or(kBlendMonoDefault);
    int blend = 0;
    if (valid && s.rssiDbuv >= stereoAt) {
        blend = 100;
    } else if (valid && s.rssiDbuv > monoAt && stereoAt > monoAt) {
        blend = 100 * (s.rssiDbuv - monoAt) / (stereoAt - monoAt);
    }
    reply_[3] = static_cast<std::uint8_t>((valid ? 0x80 : 0) | blend);
    reply_.resize(8, 0);
}

bool ChipModel::executeTuning(int cmd, const std::vector<std::uint8_t>& b, std::int64_t nowNs) {
    const ChipBand& own = band();
    const std::size_t n = b.size();
    if (cmd == own.tuneFreq) {
        const int f = n == 5 ? b[2] * 256 + b[3] : -1;
        if (f < own.minFreq || f > own.maxFreq || timing_.refused.count(f) != 0) return false;
        receiveRds(nowNs);  // the old channel's groups up to now, into the FIFO
        settle(nowNs);
        tuner_.seek.reset();
        tuner_.freq = f;
        tuner_.bandLimit = false;
        tuner_.stcInt = false;
        // A new tune replaces one still running: only its own end can set STCINT.
        tuner_.tuneDoneNs.reset();
        if (timing_.neverComplete.count(f) == 0) {
            tuner_.tuneDoneNs = later(nowNs, timing_.*own.channelNs);
        }
        return true;
    }
    if (cmd == own.seekStart && n >= 2) {
        receiveRds(nowNs);
        settle(nowNs);
        tuner_.tuneDoneNs.reset();
        tuner_.stcInt = false;
        startSeek(nowNs);
        return true;
    }
    if (cmd == own.tuneStatus && n == 2) {
        tuneStatus((b[1] & 0x01) != 0, (b[1] & 0x02) != 0, nowNs);
        return true;
    }
    if (cmd == own.rsqStatus && n == 2) {
        rsqStatus(nowNs);
        return true;
    }
    // AGCDIS and the gain index: the board's gain is not modelled.
    if (cmd == (own.fm ? FM_AGC_OVERRIDE : AM_AGC_OVERRIDE) && n == 3) return true;
    return false;  // malformed, or a command of the other band
}

}  // namespace sim
