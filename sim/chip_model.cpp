#include "sim/chip_model.h"

#include <algorithm>
#include <cstdio>

#include "sim/chip_band.h"
#include "sim/chip_numbers.h"
#include "sim/sim_clock.h"

namespace sim {

using namespace chip;

namespace {

// AM seeks stay inside the band they start in: long wave, medium wave (the seek band
// properties) or short wave.
constexpr int kLongWaveTop = 279;
constexpr int kShortWaveBottom = 2300;

std::uint8_t hi(int v) {
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
std::uint8_t lo(int v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

ChipModel::ChipModel(BandModel band, Coils coils, ChipTiming timing, ChipIdentity identity)
    : bandModel_(std::move(band)),
      antenna_(coils),
      timing_(timing),
      identity_(identity),
      properties_(defaultProperties()) {}

const ChipBand& ChipModel::band() const {
    return mode_ == Mode::Fm ? kFmBand : kAmBand;
}

void ChipModel::resetTuner(int freq) {
    tuner_ = Tuner{};
    tuner_.freq = freq;
}

void ChipModel::setReset(bool held) {
    if (held) {
        mode_ = Mode::Reset;
    } else if (mode_ == Mode::Reset) {
        mode_ = Mode::PoweredDown;
    } else {
        return;
    }
    ctsAtNs_ = 0;
    err_ = false;
    resetTuner(0);
    properties_ = defaultProperties();
    reply_.clear();
    antenna_.reset();
}

void ChipModel::leftPoweredUp(Mode mode) {
    if (mode == Mode::Fm || mode == Mode::Am) powerUp(mode);
}

void ChipModel::powerUp(Mode mode) {
    mode_ = mode;
    properties_ = defaultProperties();
    resetTuner(*property(band().seekBottom));
    rds_ = RdsReceiver{};
}

void ChipModel::receiveRds(std::int64_t nowNs) {
    if (mode_ != Mode::Fm) return;
    settle(nowNs);
    if (tuner_.seek || tuner_.tuneDoneNs) {
        rds_.retune(nowNs);  // nothing to receive while the tuner moves
        return;
    }
    const int f = tuner_.freq;
    rds_.advance(nowNs, bandModel_.rds(f), f, signal(f, nowNs), *property(FM_RDS_CONFIG),
                 *property(FM_RDS_INT_FIFO_COUNT));
}

std::optional<int> ChipModel::property(int number) const {
    const auto it = properties_.find(number);
    if (it == properties_.end()) return std::nullopt;
    return it->second;
}

bool ChipModel::hasProperty(int number) const {
    return property(number).has_value() && propertyInFunction(number, band().fm);
}

Signal ChipModel::signal(int freq, std::int64_t nowNs) const {
    return (bandModel_.*band().signal)(freq, nowNs);
}

bool ChipModel::meetsSeekThresholds(const Signal& s) const {
    return s.snrDb >= *property(band().snrThreshold) &&
           s.rssiDbuv >= *property(band().rssiThreshold);
}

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
        if (mode_ == Mode::Fm) rds_.retune(*tuner_.tuneDoneNs);
        tuner_.tuneDoneNs.reset();
        tuner_.stcInt = true;
    }
    const std::int64_t channelNs = timing_.*band().channelNs;
    const std::int64_t seekEndNs =
        tuner_.seek ? later(tuner_.seek->startNs, tuner_.seek->channels * channelNs) : 0;
    if (tuner_.seek && nowNs >= seekEndNs) {
        if (mode_ == Mode::Fm) rds_.retune(seekEndNs);
        const Seek s = *tuner_.seek;
        tuner_.freq = s.from + s.spacing * s.channels;
        tuner_.bandLimit = s.bandLimit;
        tuner_.seek.reset();
        tuner_.stcInt = true;
    }
}

// Seeking up, only the top of the band the seek starts in matters.
int ChipModel::seekTop() const {
    if (mode_ == Mode::Am && tuner_.freq <= kLongWaveTop) return kLongWaveTop;
    if (mode_ == Mode::Am && tuner_.freq >= kShortWaveBottom) return band().maxFreq;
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
        if (mode_ == Mode::Fm) rds_.retune(nowNs);
    }
    const Signal s = signal(f, nowNs);
    const int cap = antenna_.capacitor(f * band().kHzPerUnit, band().fm);
    const auto resp1 = static_cast<std::uint8_t>((tuner_.bandLimit ? 0x80 : 0) |
                                                 (meetsSeekThresholds(s) ? 0x01 : 0));
    // FM byte 6 is the multipath indicator; only byte 7 carries its capacitor.
    reply_ = {0,      resp1, hi(f), lo(f), lo(s.rssiDbuv), lo(s.snrDb), band().fm ? lo(0) : hi(cap),
              lo(cap)};
    if (intAck) tuner_.stcInt = false;
}

void ChipModel::rsqStatus(std::int64_t nowNs) {
    const Signal s = signal(frequency(nowNs), nowNs);
    reply_ = {0,
              0,
              static_cast<std::uint8_t>(meetsSeekThresholds(s) ? 0x01 : 0),
              0,
              lo(s.rssiDbuv),
              lo(s.snrDb)};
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
    return false;  // malformed, or a command of the other band
}

// Runs one command; false when the chip does not accept it (ERR).
bool ChipModel::execute(const std::vector<std::uint8_t>& b, std::int64_t nowNs) {
    const int cmd = b[0];
    const std::size_t n = b.size();
    reply_.clear();
    ctsAtNs_ = later(nowNs, timing_.commandNs);

    if (mode_ == Mode::PoweredDown) {
        // Only POWER_UP, with FUNC 0 (FM receive) or 1 (AM receive).
        if (cmd != POWER_UP || n != 3 || (b[1] & 0x0F) > 1) return false;
        powerUp((b[1] & 0x0F) == 0 ? Mode::Fm : Mode::Am);
        ctsAtNs_ = later(nowNs, timing_.powerUpNs);
        return true;
    }
    switch (cmd) {
        case POWER_DOWN:
            if (n != 1) return false;
            mode_ = Mode::PoweredDown;
            resetTuner(0);
            return true;
        case GET_INT_STATUS:
            return n == 1;
        case GET_REV:
            if (n != 1) return false;
            // Part number, firmware major/minor, patch id (none), component major/minor and chip
            // revision; the versions as ASCII.
            reply_ = {0,
                      lo(identity_.partNumber),
                      lo(identity_.firmware[0]),
                      lo(identity_.firmware[1]),
                      0,
                      0,
                      lo(identity_.component[0]),
                      lo(identity_.component[1]),
                      lo(identity_.revision)};
            return true;
        case SET_PROPERTY: {
            const int number = n == 6 ? b[2] * 256 + b[3] : -1;
            if (!hasProperty(number)) return false;
            properties_[number] = b[4] * 256 + b[5];
            ctsAtNs_ = later(nowNs, timing_.propertyNs);
            return true;
        }
        case GET_PROPERTY: {
            const int number = n == 4 ? b[2] * 256 + b[3] : -1;
            if (!hasProperty(number)) return false;
            const int value = *property(number);
            reply_ = {0, 0, hi(value), lo(value)};
            return true;
        }
        case FM_RDS_STATUS: {
            if (mode_ != Mode::Fm || n != 2) return false;  // FM only
            receiveRds(nowNs);
            const std::vector<std::uint8_t> resp = rds_.status(b[1]);
            reply_ = {0};
            reply_.insert(reply_.end(), resp.begin(), resp.end());
            return true;
        }
        case GPIO_CTL:
            if (n != 2) return false;
            antenna_.setDriven(b[1]);
            return true;
        case GPIO_SET:
            if (n != 2) return false;
            antenna_.setLevels(b[1]);
            return true;
        default:
            return executeTuning(cmd, b, nowNs);
    }
}

std::optional<std::string> ChipModel::command(const std::vector<std::uint8_t>& bytes,
                                              std::int64_t nowNs) {
    if (bytes.empty() || mode_ == Mode::Reset) return std::nullopt;
    if (busy(nowNs)) {
        char text[80];
        std::snprintf(text, sizeof text, "command 0x%02X sent while the chip is busy",
                      static_cast<unsigned>(bytes[0]));
        return std::string(text);
    }
    err_ = !execute(bytes, nowNs);
    return std::nullopt;
}

std::uint8_t ChipModel::replyByte(int index, std::int64_t nowNs) {
    if (index > 0) {
        const auto i = static_cast<std::size_t>(index);
        return i < reply_.size() ? reply_[i] : 0;
    }
    settle(nowNs);
    std::uint8_t status = 0;
    if (!busy(nowNs)) status |= kCts;
    if (err_) status |= kErr;
    if (tuner_.stcInt) status |= kStcInt;
    if (mode_ == Mode::Fm) {
        receiveRds(nowNs);
        if (rds_.interrupt(*property(FM_RDS_INT_SOURCE))) status |= kRdsInt;
    }
    return status;
}

}  // namespace sim
