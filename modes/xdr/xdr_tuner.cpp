#include "modes/xdr/xdr_tuner.h"

#include <algorithm>
#include <cmath>

#include "modes/xdr/xdr_lines.h"
#include "receiver/bands.h"
#include "receiver/channel_tune.h"
#include "receiver/chip_command.h"
#include "receiver/commands.h"

namespace modes::xdr {
namespace {

namespace si = receiver::si4735;

// The chip's channel filters as the protocol names them, Hz. FM: FM_CHANNEL_FILTER 0 is the
// automatic choice. AM: AM_CHANNEL_FILTER's AMCHFILT, 0 (the protocol's automatic) taken as the
// chip's power-up 2 kHz.
struct Filter {
    int hz;
    int value;
};
constexpr Filter kFmFilters[] = {{0, 0}, {110000, 1}, {84000, 2}, {60000, 3}, {40000, 4}};
constexpr Filter kAmFilters[] = {{0, 3},    {6000, 0}, {4000, 1}, {3000, 2},
                                 {2000, 3}, {1000, 4}, {1800, 5}, {2500, 6}};

// The AGC override's gain index for the protocol's A1 (highest gain), A3 (medium), A2 (lowest).
int agcIndex(int agc, bool fm) {
    const int lowest = fm ? si::kAgcLowestGainFm : si::kAgcLowestGainAm;
    switch (agc) {
        case 1:
            return 0;
        case 3:
            return lowest / 2;
        default:
            return lowest;
    }
}

// Where a band start tunes, kHz.
int startKhz(int mode) {
    return mode == 0 ? static_cast<int>(receiver::kFmDefault10kHz) * 10
                     : static_cast<int>(receiver::kAmDefaultKhz);
}

std::string line(char letter, int value) {
    return letter + std::to_string(value);
}

// What the board has of what it cannot change: one antenna (Z), no RF+/IF+ (G), no alignment
// (V), no rotator (C).
std::string fixedLine(char letter) {
    return letter == 'G' ? "G00" : std::string(1, letter) + "0";
}

}  // namespace

BandKhz bandKhz(int mode) {
    if (mode == 0) {
        return {receiver::kFmRange.min * 10, receiver::kFmRange.max * 10, 10};
    }
    return {receiver::kAmRange.min, receiver::kAmRange.max, 1};
}

XdrTuner::XdrTuner(receiver::PortSession& session)
    : session_(session), reader_(session.receiver()) {}

bool XdrTuner::start(std::string& why) {
    why = session_.startBand(receiver::Band::Fm);
    if (!why.empty()) return false;
    state_.mode = 0;
    state_.freqKhz = startKhz(0);
    reader_.start();
    return true;
}

// A command, then its status until CTS as every bus tool waits for it: whether the chip took it.
bool XdrTuner::commandTaken(const std::vector<int>& frame) {
    const receiver::CommandAnswer a = receiver::runCommand(receiver(), frame, 0);
    return a.answered && a.clearToSend && !a.refused();
}

bool XdrTuner::setProperty(int property, int value) {
    return commandTaken(receiver::setPropertyFrame(property, value));
}

SignalReading XdrTuner::readSignal() {
    const SignalReading s = signalNow();
    if (s.read) squelchFor(s);
    return s;
}

SignalReading XdrTuner::signalNow() {
    receiver::Receiver& rx = receiver();
    if (state_.mode == 0) {
        rx.FM_RSQ_Status();
    } else {
        rx.AM_RSQ_Status();
    }
    const receiver::ReceiverReadings& r = rx.readings();
    // A status without CTS is no reply; one with ERR was refused.
    SignalReading s;
    s.read = rx.answered() && (r.Status & si::kStatusCts) != 0 && (r.Status & si::kStatusErr) == 0;
    if (!s.read) return s;
    s.rssiDbuv = r.RSSI;
    s.stereo = state_.mode == 0 && r.Pilot;
    return s;
}

void XdrTuner::squelchFor(const SignalReading& s) {
    bool mute = false;
    if (state_.squelch == -1) mute = state_.mode == 0 && !s.stereo;
    if (state_.squelch > 0) mute = s.rssiDbuv + kDbfOverDbuv < state_.squelch;
    if (mute != muted_ && setProperty(si::PROP_RX_HARD_MUTE, mute ? si::kHardMuteBoth : 0))
        muted_ = mute;
}

bool XdrTuner::startBand(int mode) {
    reader_.stop();
    const std::string why = session_.startBand(mode == 0 ? receiver::Band::Fm : receiver::Band::Am);
    if (!why.empty()) return false;
    state_.mode = mode;
    state_.freqKhz = startKhz(mode);
    muted_ = false;
    reapply();
    if (mode == 0) reader_.start();
    return true;
}

void XdrTuner::reapply() {
    const TunerState wanted = state_;
    if (wanted.volume != 100) setVolume(wanted.volume);
    if (wanted.agc != 0) setAgc(wanted.agc);
    setBandwidth(wanted.bandwidthHz);
    if (state_.mode == 0) {
        if (wanted.deemphasis != 1) setDeemphasis(wanted.deemphasis);
        if (wanted.forcedMono) setMono(true);
    }
}

std::optional<int> XdrTuner::tunedTo(int kHz) {
    const receiver::Band band = state_.mode == 0 ? receiver::Band::Fm : receiver::Band::Am;
    const int channel = band == receiver::Band::Fm ? (kHz + 5) / 10 : kHz;
    reader_.stop();
    const auto outcome =
        receiver::tuneChannel(receiver(), band, channel, receiver::rangeOf(band).tuneMs * 8);
    if (outcome != receiver::TuneOutcome::Ok) return std::nullopt;
    return band == receiver::Band::Fm ? channel * 10 : channel;
}

bool XdrTuner::tune(int kHz) {
    const std::optional<int> tuned = tunedTo(kHz);
    if (tuned) state_.freqKhz = *tuned;
    // Tuned or not, the chip's verdict tells the reader whether there is anything to read.
    if (state_.mode == 0) reader_.start();
    return tuned.has_value();
}

void XdrTuner::retune() {
    tune(state_.freqKhz);
}

std::optional<double> XdrTuner::scanChannel(int kHz) {
    if (!tunedTo(kHz)) return std::nullopt;
    const SignalReading s = signalNow();
    if (!s.read) return std::nullopt;
    return s.rssiDbuv + kDbfOverDbuv;
}

bool XdrTuner::setVolume(int volume) {
    if (!setProperty(si::PROP_RX_VOLUME, (volume * 63 + 50) / 100)) return false;
    state_.volume = volume;
    return true;
}

bool XdrTuner::setDeemphasis(int value) {
    // FM_DEEMPHASIS: 1 is 50 us, 2 is 75 us; the chip has no "off".
    if (state_.mode != 0 || value < 0 || value > 1) return false;
    if (!setProperty(si::PROP_FM_DEEMPHASIS, value == 0 ? 1 : 2)) return false;
    state_.deemphasis = value;
    return true;
}

bool XdrTuner::setBandwidth(int hz) {
    const bool fm = state_.mode == 0;
    const auto matches = [hz](const Filter& f) { return f.hz == hz; };
    const Filter* end = fm ? std::end(kFmFilters) : std::end(kAmFilters);
    const Filter* f = fm ? std::find_if(std::begin(kFmFilters), end, matches)
                         : std::find_if(std::begin(kAmFilters), end, matches);
    if (f == end) return false;
    if (!setProperty(fm ? si::PROP_FM_CHANNEL_FILTER : si::PROP_AM_CHANNEL_FILTER, f->value)) {
        // A chip without FM_CHANNEL_FILTER chooses its filter itself: automatic is in force.
        if (!(fm && hz == 0)) return false;
    }
    state_.bandwidthHz = hz;
    return true;
}

bool XdrTuner::setAgc(int value) {
    if (value < 0 || value > 3) return false;
    const bool fm = state_.mode == 0;
    // AGCDIS 0: the chip's own AGC; 1: the gain index that follows.
    const std::vector<int> frame{fm ? si::FM_AGC_OVERRIDE : si::AM_AGC_OVERRIDE, value == 0 ? 0 : 1,
                                 value == 0 ? 0 : agcIndex(value, fm)};
    if (!commandTaken(frame)) return false;
    state_.agc = value;
    return true;
}

bool XdrTuner::setMono(bool mono) {
    if (state_.mode != 0) return false;
    const int stereoAt = mono ? si::kBlendMonoAlways : si::kBlendStereoPowerUp;
    const int monoAt = mono ? si::kBlendMonoAlways : si::kBlendMonoPowerUp;
    if (!setProperty(si::PROP_FM_BLEND_STEREO_THRESHOLD, stereoAt) ||
        !setProperty(si::PROP_FM_BLEND_MONO_THRESHOLD, monoAt)) {
        return false;
    }
    state_.forcedMono = mono;
    return true;
}

std::vector<std::string> XdrTuner::command(const std::string& text) {
    const char letter = text.empty() ? '\0' : text[0];
    const std::optional<int> n = numberAfter(text);
    std::vector<std::string> reply;
    switch (letter) {
        case 'T': {
            if (!n) break;
            const bool fm = bandKhz(0).holds(*n);
            if (!fm && !bandKhz(1).holds(*n)) break;
            const int mode = fm ? 0 : 1;
            if (mode != state_.mode) {
                if (!startBand(mode)) break;
                reply.push_back(line('M', mode));
            }
            if (tune(*n)) reply.push_back(line('T', state_.freqKhz));
            break;
        }
        case 'M':
            if (!n || (*n != 0 && *n != 1)) break;
            if (*n != state_.mode) {
                if (!startBand(*n)) break;
                reply = {line('M', *n), line('T', state_.freqKhz)};
            } else {
                reply = {line('M', *n)};
            }
            break;
        case 'Y':
            if (n && *n >= 0 && *n <= 100 && setVolume(*n)) reply.push_back(line('Y', *n));
            break;
        case 'W':
            if (n && setBandwidth(*n)) reply.push_back(line('W', *n));
            break;
        case 'D':
            if (n && setDeemphasis(*n)) reply.push_back(line('D', *n));
            break;
        case 'A':
            if (n && setAgc(*n)) reply.push_back(line('A', *n));
            break;
        case 'B':
            if (n && (*n == 0 || *n == 1) && setMono(*n == 1)) reply.push_back(line('B', *n));
            break;
        case 'Q':
            if (n && *n >= -1 && *n <= 100) {
                state_.squelch = *n;
                reply.push_back(line('Q', *n));
            }
            break;
        case 'I': {
            // "I<ms>" or "I<ms>,<detector>": the detector is the tuner's own business.
            const std::string ms = text.substr(0, text.find(','));
            const std::optional<int> i = numberAfter(ms);
            if (i && *i >= 0 && *i <= 1000) {
                state_.intervalMs = *i;
                reply.push_back(line('I', *i));
            }
            break;
        }
        case 'Z':
        case 'G':
        case 'V':
        case 'C':
            reply.push_back(fixedLine(letter));
            break;
        default:
            break;
    }
    return reply;
}

std::vector<std::string> XdrTuner::stateLines() const {
    const TunerState& s = state_;
    return {line('M', s.mode),       line('Y', s.volume), line('T', s.freqKhz),
            line('D', s.deemphasis), line('A', s.agc),    line('W', s.bandwidthHz),
            fixedLine('Z'),          fixedLine('G'),      fixedLine('V'),
            line('Q', s.squelch),    fixedLine('C'),      line('I', s.intervalMs) + ",0"};
}

}  // namespace modes::xdr
