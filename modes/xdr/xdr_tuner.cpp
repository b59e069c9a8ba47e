#include "modes/xdr/xdr_tuner.h"

#include <algorithm>
#include <iterator>

#include "modes/xdr/xdr_lines.h"
#include "receiver/band_startup.h"
#include "receiver/channel_tune.h"
#include "receiver/chip_command.h"
#include "receiver/commands.h"

namespace modes::xdr {
namespace {

namespace si = receiver::si4735;
using receiver::Band;
using receiver::Steps;

// The protocol's settings at the chip's power-up, as a band start leaves them.
constexpr int kVolumeAtStart = 100;
constexpr int kAgcOwn = 0;
constexpr int kBandwidthAuto = 0;
constexpr int kDeemphasis75Us = 1;

// The AGC override's gain index for the protocol's A1 (highest gain), A3 (medium), A2 (lowest).
int agcIndex(int agc, Band band) {
    const int lowest = band == Band::Fm ? si::kAgcLowestGainFm : si::kAgcLowestGainAm;
    switch (agc) {
        case 1:
            return 0;
        case 3:
            return lowest / 2;
        default:
            return lowest;
    }
}

// The filter property's value for the protocol's bandwidth in a band; nothing where the chip
// has no such filter there. 0 is FM's automatic and AM's power-up filter.
std::optional<int> filterValue(Band band, int hz) {
    if (hz == kBandwidthAuto) {
        return band == Band::Fm ? si::kFmChannelFilterAuto : si::kAmChannelFilterPowerUp;
    }
    const auto matches = [hz](const si::ChannelFilter& f) { return f.hz == hz; };
    const auto* filters = band == Band::Fm ? std::begin(si::kFmChannelFilters)
                                           : std::begin(si::kAmChannelFilters);
    const auto* end =
        band == Band::Fm ? std::end(si::kFmChannelFilters) : std::end(si::kAmChannelFilters);
    const auto* f = std::find_if(filters, end, matches);
    if (f == end) return std::nullopt;
    return f->value;
}

// Where a band start tunes, kHz.
int startKhz(Band band) {
    return band == Band::Fm ? static_cast<int>(receiver::kFmDefault10kHz) * 10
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

// The signal as the last status read left it in the readings.
SignalReading signalRead(receiver::Receiver& rx, Band band) {
    const receiver::ReceiverReadings& r = rx.readings();
    // A status without CTS is no reply; one with ERR was refused.
    SignalReading s;
    s.read = rx.answered() && (r.Status & si::kStatusCts) != 0 && (r.Status & si::kStatusErr) == 0;
    if (!s.read) return s;
    s.rssiDbuv = r.RSSI;
    s.stereo = band == Band::Fm && r.Pilot;
    return s;
}

void noNotice(const std::string&) {}
void noSlider(int) {}

}  // namespace

BandKhz bandKhz(Band band) {
    const receiver::BandRange& r = receiver::rangeOf(band);
    return band == Band::Fm ? BandKhz{r.min * 10, r.max * 10, 10} : BandKhz{r.min, r.max, 1};
}

XdrTuner::XdrTuner(receiver::PortSession& session)
    : session_(session), reader_(session.receiver()) {
    state_.freqKhz = startKhz(Band::Fm);
}

bool XdrTuner::start(std::string& why) {
    why = session_.startBand(Band::Fm);
    if (!why.empty()) return false;
    state_.band = Band::Fm;
    state_.freqKhz = startKhz(Band::Fm);
    reader_.start();
    return true;
}

Steps<std::vector<std::string>> XdrTuner::command(std::string text) {
    const char letter = text.empty() ? '\0' : text[0];
    // "I<ms>" or "I<ms>,<detector>": the detector is the tuner's own business.
    if (letter == 'I') text = text.substr(0, text.find(','));
    const std::optional<int> n = numberAfter(text);
    Reply reply;
    switch (letter) {
        case 'T':
            if (n) reply = co_await tuneCommand(*n);
            break;
        case 'M':
            if (n && (*n == 0 || *n == 1)) reply = co_await bandCommand(*n == 0 ? Band::Fm : Band::Am);
            break;
        case 'Y':
        case 'W':
        case 'D':
        case 'A':
        case 'B':
            if (n) reply = co_await settingCommand(setterOf(letter), letter, *n);
            break;
        case 'Q':
            if (n && *n >= -1 && *n <= 100) {
                state_.squelch = *n;
                reply.push_back(line('Q', *n));
            }
            break;
        case 'I':
            if (n && *n >= 0 && *n <= 1000) {
                state_.intervalMs = *n;
                reply.push_back(line('I', *n));
            }
            break;
        case 'Z':
        case 'G':
        case 'V':
        case 'C':
            reply.push_back(fixedLine(letter));
            break;
        default:
            break;
    }
    co_return reply;
}

Steps<std::vector<std::string>> XdrTuner::tuneCommand(int kHz) {
    Reply reply;
    const bool fm = bandKhz(Band::Fm).holds(kHz);
    if (!fm && !bandKhz(Band::Am).holds(kHz)) co_return reply;
    const Band band = fm ? Band::Fm : Band::Am;
    if (band != state_.band) {
        reply = co_await changeBand(band);
        if (reply.empty()) co_return reply;
    }
    const bool tuned = co_await tune(kHz);
    if (tuned) reply.push_back(line('T', state_.freqKhz));
    co_return reply;
}

Steps<std::vector<std::string>> XdrTuner::bandCommand(Band band) {
    if (band == state_.band) co_return Reply{line('M', modeNumber(band))};
    Reply reply = co_await changeBand(band);
    if (!reply.empty()) reply.push_back(line('T', state_.freqKhz));
    co_return reply;
}

XdrTuner::Setter XdrTuner::setterOf(char letter) {
    // The settings a user may change, a row each: the chip operation that takes the protocol's
    // value, or says it cannot.
    static constexpr struct {
        char letter;
        Setter set;
    } kSettings[] = {
        {'Y', &XdrTuner::setVolume}, {'W', &XdrTuner::setBandwidth},
        {'D', &XdrTuner::setDeemphasis}, {'A', &XdrTuner::setAgc},
        {'B', &XdrTuner::setMono},
    };
    for (const auto& row : kSettings) {
        if (row.letter == letter) return row.set;
    }
    return nullptr;
}

// A setting's reply is its letter and value once the chip took it.
Steps<std::vector<std::string>> XdrTuner::settingCommand(Setter set, char letter, int value) {
    const bool taken = co_await (this->*set)(value);
    co_return taken ? Reply{line(letter, value)} : Reply{};
}

Steps<std::vector<std::string>> XdrTuner::changeBand(Band band) {
    reader_.stop();
    starting_ = true;
    receiver::BandStartup startup(receiver(), noSlider, noNotice);
    const receiver::StartAnswer answer = co_await startup.steps(band);
    if (answer != receiver::StartAnswer::Answered) {
        starting_ = false;
        co_return Reply{};
    }
    const TunerState wanted = state_;
    state_.band = band;
    state_.freqKhz = startKhz(band);
    state_.volume = kVolumeAtStart;
    state_.agc = kAgcOwn;
    state_.bandwidthHz = kBandwidthAuto;
    muted_ = false;
    // The settings in force put back; what the chip cannot take in this band is dropped to what
    // the start left, and said.
    Reply reply{line('M', modeNumber(band))};
    if (wanted.volume != kVolumeAtStart) {
        const bool kept = co_await setVolume(wanted.volume);
        if (!kept) reply.push_back(line('Y', state_.volume));
    }
    if (wanted.agc != kAgcOwn) {
        const bool kept = co_await setAgc(wanted.agc);
        if (!kept) reply.push_back(line('A', state_.agc));
    }
    if (wanted.bandwidthHz != kBandwidthAuto) {
        const bool kept = co_await setBandwidth(wanted.bandwidthHz);
        if (!kept) reply.push_back(line('W', state_.bandwidthHz));
    }
    // De-emphasis and forced mono are FM's: kept through AM, put back in FM.
    if (band == Band::Fm && wanted.deemphasis != kDeemphasis75Us) {
        state_.deemphasis = kDeemphasis75Us;
        const bool kept = co_await setDeemphasis(wanted.deemphasis);
        if (!kept) reply.push_back(line('D', state_.deemphasis));
    }
    if (band == Band::Fm && wanted.forcedMono) {
        state_.forcedMono = false;
        const bool kept = co_await setMono(1);
        if (!kept) reply.push_back(line('B', 0));
    }
    if (band == Band::Fm) reader_.start();
    starting_ = false;
    co_return reply;
}

Steps<std::optional<int>> XdrTuner::tunedTo(int kHz) {
    const Band band = state_.band;
    const int channel = band == Band::Fm ? (kHz + 5) / 10 : kHz;
    reader_.stop();
    co_await receiver::nextTurn();
    const receiver::TuneOutcome outcome = co_await receiver::tuneSteps(
        receiver(), band, channel, receiver::rangeOf(band).tuneMs * 8);
    if (outcome != receiver::TuneOutcome::Ok) co_return std::nullopt;
    co_return band == Band::Fm ? channel * 10 : channel;
}

Steps<bool> XdrTuner::tune(int kHz) {
    const std::optional<int> tuned = co_await tunedTo(kHz);
    if (tuned) state_.freqKhz = *tuned;
    // Tuned or not, the chip's verdict tells the reader whether there is anything to read.
    if (state_.band == Band::Fm) reader_.start();
    co_return tuned.has_value();
}

Steps<void> XdrTuner::retune() {
    co_await tune(state_.freqKhz);
}

Steps<SignalReading> XdrTuner::readSignal() {
    receiver().readSignalLevel(state_.band);
    const SignalReading s = signalRead(receiver(), state_.band);
    if (s.read) co_await squelchFor(s);
    co_return s;
}

Steps<std::optional<ScanPoint>> XdrTuner::scanChannel(int kHz) {
    const std::optional<int> tuned = co_await tunedTo(kHz);
    if (!tuned) co_return std::nullopt;
    co_await receiver::nextTurn();
    receiver().readSignalLevel(state_.band);
    const SignalReading s = signalRead(receiver(), state_.band);
    if (!s.read) co_return std::nullopt;
    co_return ScanPoint{*tuned, s.rssiDbuv + kDbfOverDbuv};
}

Steps<void> XdrTuner::squelchFor(SignalReading s) {
    bool mute = false;
    if (state_.squelch == -1) mute = state_.band == Band::Fm && !s.stereo;
    if (state_.squelch > 0) mute = s.rssiDbuv + kDbfOverDbuv < state_.squelch;
    if (mute == muted_) co_return;
    const bool taken = co_await setProperty(si::PROP_RX_HARD_MUTE, mute ? si::kHardMuteBoth : 0);
    if (taken) muted_ = mute;
}

// A command, then its status until CTS as every bus tool waits for it: whether the chip took it.
Steps<bool> XdrTuner::commandTaken(std::vector<int> frame) {
    co_await receiver::nextTurn();
    const receiver::CommandAnswer a = co_await receiver::commandSteps(receiver(), frame, 0);
    co_return a.answered && a.clearToSend && !a.refused();
}

Steps<bool> XdrTuner::setProperty(int property, int value) {
    return commandTaken(receiver::setPropertyFrame(property, value));
}

Steps<bool> XdrTuner::setVolume(int volume) {
    if (volume < 0 || volume > 100) co_return false;
    // Rounded to the nearest of the chip's 64 steps: Y1 is 1, not 0.
    const int chipVolume = (volume * si::kVolumeFull + 50) / 100;
    const bool taken = co_await setProperty(si::PROP_RX_VOLUME, chipVolume);
    if (taken) state_.volume = volume;
    co_return taken;
}

Steps<bool> XdrTuner::setDeemphasis(int value) {
    // The protocol's 2 (off) the chip does not have.
    if (state_.band != Band::Fm || value < 0 || value > 1) co_return false;
    const bool taken = co_await setProperty(
        si::PROP_FM_DEEMPHASIS, value == 0 ? si::kDeemphasis50Us : si::kDeemphasis75Us);
    if (taken) state_.deemphasis = value;
    co_return taken;
}

Steps<bool> XdrTuner::setBandwidth(int hz) {
    const bool fm = state_.band == Band::Fm;
    const std::optional<int> value = filterValue(state_.band, hz);
    if (!value) co_return false;
    bool taken = co_await setProperty(fm ? si::PROP_FM_CHANNEL_FILTER : si::PROP_AM_CHANNEL_FILTER,
                                      *value);
    // A chip without FM_CHANNEL_FILTER chooses its filter itself: automatic is in force.
    if (!taken && fm && hz == kBandwidthAuto) taken = true;
    if (taken) state_.bandwidthHz = hz;
    co_return taken;
}

Steps<bool> XdrTuner::setAgc(int value) {
    if (value < 0 || value > 3) co_return false;
    const Band band = state_.band;
    // AGCDIS 0: the chip's own AGC; 1: the gain index that follows.
    std::vector<int> frame{band == Band::Fm ? si::FM_AGC_OVERRIDE : si::AM_AGC_OVERRIDE,
                           value == 0 ? 0 : 1, value == 0 ? 0 : agcIndex(value, band)};
    const bool taken = co_await commandTaken(std::move(frame));
    if (taken) state_.agc = value;
    co_return taken;
}

Steps<bool> XdrTuner::setMono(int value) {
    if (state_.band != Band::Fm || (value != 0 && value != 1)) co_return false;
    const bool mono = value == 1;
    const int stereoAt = mono ? si::kBlendMonoAlways : si::kBlendStereoPowerUp;
    const int monoAt = mono ? si::kBlendMonoAlways : si::kBlendMonoPowerUp;
    const bool stereoTaken = co_await setProperty(si::PROP_FM_BLEND_STEREO_THRESHOLD, stereoAt);
    if (!stereoTaken) co_return false;
    const bool monoTaken = co_await setProperty(si::PROP_FM_BLEND_MONO_THRESHOLD, monoAt);
    if (monoTaken) state_.forcedMono = mono;
    co_return monoTaken;
}

std::vector<std::string> XdrTuner::stateLines() const {
    const TunerState& s = state_;
    return {line('M', modeNumber(s.band)),
            line('Y', s.volume),
            line('T', s.freqKhz),
            line('D', s.deemphasis),
            line('A', s.agc),
            line('W', s.bandwidthHz),
            fixedLine('Z'),
            fixedLine('G'),
            fixedLine('V'),
            line('Q', s.squelch),
            fixedLine('C'),
            line('I', s.intervalMs) + ",0"};
}

}  // namespace modes::xdr
