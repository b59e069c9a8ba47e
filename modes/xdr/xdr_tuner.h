#pragma once

#include <optional>
#include <string>
#include <vector>

#include "receiver/bands.h"
#include "receiver/port_session.h"
#include "receiver/rds_reader.h"
#include "receiver/steps.h"

namespace modes::xdr {

// What the tuner has in force, as the protocol names it.
struct TunerState {
    receiver::Band band = receiver::Band::Fm;
    int freqKhz = 0;      // where the band's start tuned until a user tunes
    int volume = 100;     // 0-100; the band start sets the chip's full volume
    int deemphasis = 1;   // 0 50 us, 1 75 us (the chip's power-up choice); FM's, kept in AM
    int agc = 0;          // 0 the chip's own AGC; 1 highest gain, 3 medium, 2 lowest
    int bandwidthHz = 0;  // 0 automatic (FM) or the chip's power-up filter (AM)
    bool forcedMono = false;  // FM's, kept in AM
    int squelch = 0;          // 0 off, -1 stereo, >0 dBf
    int intervalMs = 66;      // between signal lines, at the least
};

// The kHz a band takes in the protocol's terms, and the grid the chip tunes it on.
struct BandKhz {
    int low;
    int high;
    int grid;
    bool holds(long long kHz) const { return kHz >= low && kHz <= high; }
};
BandKhz bandKhz(receiver::Band band);
// The protocol's mode number (M0 FM, M1 AM).
inline int modeNumber(receiver::Band band) {
    return band == receiver::Band::Fm ? 0 : 1;
}

// The signal as one status read gave it.
struct SignalReading {
    bool read = false;  // the chip answered with CTS and without ERR
    int rssiDbuv = 0;
    bool stereo = false;  // FM: the pilot
};

// One channel of a scan: the kHz the chip tuned and its level in dBf.
struct ScanPoint {
    int kHz;
    double dbf;
};

// The receiver as an FM-DX tuner: every command of the protocol as the chip's own commands,
// the signal read, the RDS reader beside. Each operation runs a step at a time
// (receiver/steps.h), an exchange with the chip a step, the chip's own waits as pauses, so that
// the server's loop is never held longer than one exchange. A command's reply is the value now
// in force, nothing where the chip cannot take the value. Runs on the thread the port belongs to.
class XdrTuner {
  public:
    explicit XdrTuner(receiver::PortSession& session);

    // The FM start and the RDS reading, straight through before anyone is served: false where
    // the band did not start (the line in `why`).
    bool start(std::string& why);
    // One line of a user (not x, X, S or a scan's): the reply lines, none where the value is
    // not one the tuner takes.
    receiver::Steps<std::vector<std::string>> command(std::string line);
    // The state dump a newcomer gets where another user is online.
    std::vector<std::string> stateLines() const;
    const TunerState& state() const { return state_; }
    // A band change is under way (the start, then the settings put back): the chip cannot be
    // read.
    bool starting() const { return starting_; }

    // The signal: FM_RSQ_STATUS or AM_RSQ_STATUS through the RSSI. Squelch applied.
    receiver::Steps<SignalReading> readSignal();
    // One channel of a scan in the band in force: tuned, and its level; nothing where the chip
    // did not tune it.
    receiver::Steps<std::optional<ScanPoint>> scanChannel(int kHz);
    // Back to the frequency in force after a scan, RDS anew.
    receiver::Steps<void> retune();

    receiver::RdsReader& rds() { return reader_; }
    receiver::Receiver& receiver() { return session_.receiver(); }

  private:
    using Reply = std::vector<std::string>;
    receiver::Steps<Reply> tuneCommand(int kHz);
    receiver::Steps<Reply> bandCommand(receiver::Band band);
    using Setter = receiver::Steps<bool> (XdrTuner::*)(int value);
    static Setter setterOf(char letter);
    receiver::Steps<Reply> settingCommand(Setter set, char letter, int value);
    // The band's start, then the settings in force put back: what changed, as reply lines
    // (empty where the band did not start).
    receiver::Steps<Reply> changeBand(receiver::Band band);
    // RDS stopped, the channel of `kHz` in the band in force tuned (FM to 10 kHz): the kHz it
    // tuned, nothing where the chip did not.
    receiver::Steps<std::optional<int>> tunedTo(int kHz);
    receiver::Steps<bool> tune(int kHz);
    // A property, then the chip's verdict: false where it did not take it (ERR, no answer).
    receiver::Steps<bool> setProperty(int property, int value);
    receiver::Steps<bool> commandTaken(std::vector<int> frame);
    receiver::Steps<bool> setVolume(int volume);
    receiver::Steps<bool> setDeemphasis(int value);
    receiver::Steps<bool> setBandwidth(int hz);
    receiver::Steps<bool> setAgc(int value);
    receiver::Steps<bool> setMono(int value);
    receiver::Steps<void> squelchFor(SignalReading s);

    receiver::PortSession& session_;
    receiver::RdsReader reader_;
    TunerState state_;
    bool muted_ = false;
    bool starting_ = false;
};

}  // namespace modes::xdr
