#include "sim/chip_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace sim {
namespace {

// The board keeps its own copy of the chip's numbers, from the programming guide, so that it
// checks the receiver layer instead of echoing it.

// Command bytes.
constexpr int POWER_UP = 0x01;
constexpr int GET_REV = 0x10;
constexpr int POWER_DOWN = 0x11;
constexpr int SET_PROPERTY = 0x12;
constexpr int GET_INT_STATUS = 0x14;
constexpr int FM_TUNE_FREQ = 0x20;
constexpr int FM_SEEK_START = 0x21;
constexpr int FM_TUNE_STATUS = 0x22;
constexpr int AM_TUNE_FREQ = 0x40;
constexpr int AM_SEEK_START = 0x41;
constexpr int AM_TUNE_STATUS = 0x42;
constexpr int AM_RSQ_STATUS = 0x43;
constexpr int GPIO_CTL = 0x80;
constexpr int GPIO_SET = 0x81;

// Status byte.
constexpr std::uint8_t kCts = 0x80;
constexpr std::uint8_t kErr = 0x40;
constexpr std::uint8_t kStcInt = 0x01;

// Properties and their values after POWER_UP.
constexpr int FM_SEEK_BAND_BOTTOM = 0x1400;
constexpr int FM_SEEK_BAND_TOP = 0x1401;
constexpr int FM_SEEK_FREQ_SPACING = 0x1402;
constexpr int FM_SEEK_TUNE_SNR_THRESHOLD = 0x1403;
constexpr int FM_SEEK_TUNE_RSSI_THRESHOLD = 0x1404;
constexpr int AM_CHANNEL_FILTER = 0x3102;
constexpr int AM_SOFT_MUTE_SNR_THRESHOLD = 0x3303;
constexpr int AM_SEEK_BAND_BOTTOM = 0x3400;
constexpr int AM_SEEK_BAND_TOP = 0x3401;
constexpr int AM_SEEK_FREQ_SPACING = 0x3402;
constexpr int AM_SEEK_SNR_THRESHOLD = 0x3403;
constexpr int AM_SEEK_RSSI_THRESHOLD = 0x3404;
constexpr int RX_VOLUME = 0x4000;

const std::map<int, int> kDefaultProperties{
    {FM_SEEK_BAND_BOTTOM, 8750},
    {FM_SEEK_BAND_TOP, 10790},
    {FM_SEEK_FREQ_SPACING, 10},
    {FM_SEEK_TUNE_SNR_THRESHOLD, 3},
    {FM_SEEK_TUNE_RSSI_THRESHOLD, 20},
    {AM_CHANNEL_FILTER, 3},
    {AM_SOFT_MUTE_SNR_THRESHOLD, 10},
    {AM_SEEK_BAND_BOTTOM, 520},
    {AM_SEEK_BAND_TOP, 1710},
    {AM_SEEK_FREQ_SPACING, 10},
    {AM_SEEK_SNR_THRESHOLD, 5},
    {AM_SEEK_RSSI_THRESHOLD, 25},
    {RX_VOLUME, 63},
};

// Tunable ranges: FM in 10 kHz units, AM in kHz.
constexpr int kFmMin = 6400;
constexpr int kFmMax = 10800;
constexpr int kAmMin = 149;
constexpr int kAmMax = 23000;
// AM seeks stay inside the band they start in: long wave, medium wave (the seek band
// properties) or short wave.
constexpr int kLongWaveTop = 279;
constexpr int kShortWaveBottom = 2300;

constexpr double kFourPiSquared = 4.0 * std::numbers::pi * std::numbers::pi;

std::uint8_t hi(int v) {
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
std::uint8_t lo(int v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

ChipModel::ChipModel(BandModel band, Coils coils, ChipTiming timing, ChipIdentity identity)
    : band_(std::move(band)),
      coils_(coils),
      timing_(timing),
      identity_(identity),
      properties_(kDefaultProperties) {}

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
    stcInt_ = false;
    bandLimit_ = false;
    freq_ = 0;
    tuneDoneNs_.reset();
    seek_.reset();
    properties_ = kDefaultProperties;
    reply_.clear();
    gpioEnable_ = 0;
    gpioLevel_ = 0;
}

std::optional<int> ChipModel::property(int number) const {
    const auto it = properties_.find(number);
    if (it == properties_.end()) return std::nullopt;
    return it->second;
}

bool ChipModel::gpoHigh(int n) const {
    const int bit = 1 << n;
    if ((gpioEnable_ & bit) == 0) return true;  // pulled up
    return (gpioLevel_ & bit) != 0;
}

double ChipModel::coilUh() const {
    if (mode_ == Mode::Fm) return coils_.fmUh;
    return gpoHigh(1) ? coils_.mwUh : coils_.kwUh;
}

int ChipModel::antennaCap(int freq) const {
    if (freq <= 0) return 0;
    // FM frequencies are in 10 kHz units; the resonance wants kHz and uH to give pF.
    const double freqKhz = mode_ == Mode::Fm ? freq * 10.0 : freq;
    const double needPf = 1e12 / (kFourPiSquared * coilUh() * freqKhz * freqKhz);
    const int steps = static_cast<int>(std::lround((needPf - kCapBasePf) / kCapPfPerStep));
    return std::clamp(steps, mode_ == Mode::Fm ? 0 : 1, mode_ == Mode::Fm ? kFmCapMax : kAmCapMax);
}

std::int64_t ChipModel::channelNs() const {
    return mode_ == Mode::Fm ? timing_.fmChannelNs : timing_.amChannelNs;
}

Signal ChipModel::signal(int freq) const {
    return mode_ == Mode::Fm ? band_.fm(freq) : band_.am(freq);
}

bool ChipModel::meetsSeekThresholds(const Signal& s) const {
    const bool fm = mode_ == Mode::Fm;
    const int snr = *property(fm ? FM_SEEK_TUNE_SNR_THRESHOLD : AM_SEEK_SNR_THRESHOLD);
    const int rssi = *property(fm ? FM_SEEK_TUNE_RSSI_THRESHOLD : AM_SEEK_RSSI_THRESHOLD);
    return s.snrDb >= snr && s.rssiDbuv >= rssi;
}

int ChipModel::frequency(std::int64_t nowNs) {
    settle(nowNs);
    if (!seek_) return freq_;
    const auto stepped = static_cast<int>((nowNs - seek_->startNs) / channelNs());
    return seek_->from + seek_->spacing * std::min(stepped, seek_->channels);
}

void ChipModel::settle(std::int64_t nowNs) {
    if (tuneDoneNs_ && nowNs >= *tuneDoneNs_) {
        tuneDoneNs_.reset();
        stcInt_ = true;
    }
    if (seek_ && nowNs >= seek_->startNs + seek_->channels * channelNs()) {
        freq_ = seek_->from + seek_->spacing * seek_->channels;
        bandLimit_ = seek_->bandLimit;
        seek_.reset();
        stcInt_ = true;
    }
}

void ChipModel::powerUp(Mode mode) {
    mode_ = mode;
    properties_ = kDefaultProperties;
    freq_ = mode == Mode::Fm ? *property(FM_SEEK_BAND_BOTTOM) : *property(AM_SEEK_BAND_BOTTOM);
    stcInt_ = false;
    bandLimit_ = false;
    tuneDoneNs_.reset();
    seek_.reset();
}

void ChipModel::startSeek(std::int64_t nowNs) {
    const bool fm = mode_ == Mode::Fm;
    // Seeking up, only the top of the band the seek starts in matters.
    int top = 0;
    if (fm) {
        top = *property(FM_SEEK_BAND_TOP);
    } else if (freq_ <= kLongWaveTop) {
        top = kLongWaveTop;
    } else if (freq_ >= kShortWaveBottom) {
        top = kAmMax;
    } else {
        top = *property(AM_SEEK_BAND_TOP);
    }
    Seek s;
    s.from = freq_;
    s.spacing = std::max(1, *property(fm ? FM_SEEK_FREQ_SPACING : AM_SEEK_FREQ_SPACING));
    s.startNs = nowNs;
    // Up, no wrap: step channel by channel until one is good enough or the band ends.
    for (int f = freq_ + s.spacing;; f += s.spacing) {
        if (f > top) {
            s.bandLimit = true;
            break;
        }
        ++s.channels;
        if (meetsSeekThresholds(signal(f))) break;
    }
    seek_ = s;
    bandLimit_ = false;
}

void ChipModel::tuneStatus(bool intAck, bool cancel, std::int64_t nowNs) {
    const int f = frequency(nowNs);
    if (cancel && seek_) {
        freq_ = f;
        seek_.reset();
        stcInt_ = true;
    }
    const Signal s = signal(f);
    const int cap = antennaCap(f);
    std::uint8_t resp1 =
        static_cast<std::uint8_t>((bandLimit_ ? 0x80 : 0) | (meetsSeekThresholds(s) ? 0x01 : 0));
    if (mode_ == Mode::Fm) {
        // FM byte 6 is the multipath indicator; only byte 7 carries the capacitor.
        reply_ = {0, resp1, hi(f), lo(f), lo(s.rssiDbuv), lo(s.snrDb), 0, lo(cap)};
    } else {
        reply_ = {0, resp1, hi(f), lo(f), lo(s.rssiDbuv), lo(s.snrDb), hi(cap), lo(cap)};
    }
    if (intAck) stcInt_ = false;
}

void ChipModel::rsqStatus(std::int64_t nowNs) {
    const Signal s = signal(frequency(nowNs));
    reply_ = {0,
              0,
              static_cast<std::uint8_t>(meetsSeekThresholds(s) ? 0x01 : 0),
              0,
              lo(s.rssiDbuv),
              lo(s.snrDb)};
}

// Runs one command; false when the chip does not accept it (ERR).
bool ChipModel::execute(const std::vector<std::uint8_t>& b, std::int64_t nowNs) {
    const int cmd = b[0];
    const std::size_t n = b.size();
    const bool fm = mode_ == Mode::Fm;
    const bool am = mode_ == Mode::Am;
    const auto word = [&](std::size_t i) { return b[i] * 256 + b[i + 1]; };
    reply_.clear();
    ctsAtNs_ = nowNs + timing_.commandNs;

    if (mode_ == Mode::PoweredDown) {
        if (cmd != POWER_UP || n != 3 || (b[1] & 0x0F) > 1) return false;
        powerUp((b[1] & 0x0F) == 0 ? Mode::Fm : Mode::Am);
        ctsAtNs_ = nowNs + timing_.powerUpNs;
        return true;
    }
    switch (cmd) {
        case POWER_DOWN:
            if (n != 1) return false;
            mode_ = Mode::PoweredDown;
            seek_.reset();
            tuneDoneNs_.reset();
            return true;
        case GET_INT_STATUS:
            return n == 1;
        case GET_REV:
            if (n != 1) return false;
            // Part number, firmware major/minor, patch id (none), component major/minor and chip
            // revision; the versions as ASCII.
            reply_ = {0,
                      static_cast<std::uint8_t>(identity_.partNumber),
                      static_cast<std::uint8_t>(identity_.firmware[0]),
                      static_cast<std::uint8_t>(identity_.firmware[1]),
                      0,
                      0,
                      static_cast<std::uint8_t>(identity_.component[0]),
                      static_cast<std::uint8_t>(identity_.component[1]),
                      static_cast<std::uint8_t>(identity_.revision)};
            return true;
        case SET_PROPERTY: {
            if (n != 6 || !property(word(2))) return false;
            properties_[word(2)] = word(4);
            ctsAtNs_ = nowNs + timing_.propertyNs;
            return true;
        }
        case FM_TUNE_FREQ:
        case AM_TUNE_FREQ: {
            if (n != 5 || (cmd == FM_TUNE_FREQ ? !fm : !am)) return false;
            const int f = word(2);
            if (f < (fm ? kFmMin : kAmMin) || f > (fm ? kFmMax : kAmMax)) return false;
            settle(nowNs);
            seek_.reset();
            freq_ = f;
            bandLimit_ = false;
            stcInt_ = false;
            tuneDoneNs_ = nowNs + channelNs();
            return true;
        }
        case FM_SEEK_START:
        case AM_SEEK_START:
            if (n < 2 || (cmd == FM_SEEK_START ? !fm : !am)) return false;
            settle(nowNs);
            tuneDoneNs_.reset();
            stcInt_ = false;
            startSeek(nowNs);
            return true;
        case FM_TUNE_STATUS:
        case AM_TUNE_STATUS:
            if (n != 2 || (cmd == FM_TUNE_STATUS ? !fm : !am)) return false;
            tuneStatus((b[1] & 0x01) != 0, (b[1] & 0x02) != 0, nowNs);
            return true;
        case AM_RSQ_STATUS:
            if (n != 2 || !am) return false;
            rsqStatus(nowNs);
            return true;
        case GPIO_CTL:
            if (n != 2) return false;
            gpioEnable_ = b[1] & 0x0E;
            return true;
        case GPIO_SET:
            if (n != 2) return false;
            gpioLevel_ = b[1] & 0x0E;
            return true;
        default:
            return false;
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
    if (stcInt_) status |= kStcInt;
    return status;
}

}  // namespace sim
