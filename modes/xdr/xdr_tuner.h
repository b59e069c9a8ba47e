#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "receiver/port_session.h"
#include "receiver/rds_reader.h"

namespace modes::xdr {

// What the tuner has in force, as the protocol names it.
struct TunerState {
    int mode = 0;         // 0 FM, 1 AM
    int freqKhz = 88000;  // the FM start's 88.00 MHz
    int volume = 100;     // 0-100; the band start sets the chip's full volume
    int deemphasis = 1;   // 0 50 us, 1 75 us (the chip's power-up choice)
    int agc = 0;          // 0 the chip's own AGC; 1 highest gain, 3 medium, 2 lowest
    int bandwidthHz = 0;  // 0 automatic (FM); AM: the chip's filter in Hz
    bool forcedMono = false;
    int squelch = 0;      // 0 off, -1 stereo, >0 dBf
    int intervalMs = 66;  // between signal lines, at the least
};

// The frequencies a band (0 FM, 1 AM) takes, kHz, and the step it tunes in.
struct BandKhz {
    int low;
    int high;
    int step;
    bool holds(int kHz) const { return kHz >= low && kHz <= high; }
};
BandKhz bandKhz(int mode);

// The signal as one status read gave it.
struct SignalReading {
    bool read = false;  // the chip answered with CTS and without ERR
    int rssiDbuv = 0;
    bool stereo = false;  // FM: the pilot
};

// The receiver as an FM-DX tuner: every command of the protocol as the chip's own commands,
// the RDS reader stepped between them, the signal read. Each operation is whole transactions
// (none cut short); a command's reply is the value now in force, nothing where the chip cannot
// take the value. Runs on the one thread the port belongs to.
class XdrTuner {
  public:
    explicit XdrTuner(receiver::PortSession& session);

    // The FM start and the RDS reading: false where the band did not start (the line in
    // `why`).
    bool start(std::string& why);
    // One client line of a user (not x, X, S or a scan's): the reply lines, none where the value
    // is not one the tuner takes.
    std::vector<std::string> command(const std::string& line);
    // The state dump a newcomer gets where another user is online.
    std::vector<std::string> stateLines() const;
    const TunerState& state() const { return state_; }

    // The signal: FM_RSQ_STATUS or AM_RSQ_STATUS, as the receiver reads them. Squelch applied.
    SignalReading readSignal();
    // One channel of a scan (band as in force): tuned, its level in dBf; nothing where the chip
    // did not tune it.
    std::optional<double> scanChannel(int kHz);
    // Back to the frequency in force after a scan, RDS anew.
    void retune();

    receiver::RdsReader& rds() { return reader_; }
    receiver::Receiver& receiver() { return session_.receiver(); }

  private:
    bool startBand(int mode);
    // RDS stopped, the channel of `kHz` in the band in force tuned (FM to 10 kHz): the kHz it
    // tuned, nothing where the chip did not.
    std::optional<int> tunedTo(int kHz);
    bool tune(int kHz);
    // The signal as read, nothing else done.
    SignalReading signalNow();
    // A property, then the chip's verdict: false where it did not take it (ERR, no answer).
    bool setProperty(int property, int value);
    // A command frame and its status until CTS: false where the chip did not take it.
    bool commandTaken(const std::vector<int>& frame);
    // After a band start: the settings of the band in force put back.
    void reapply();
    bool setVolume(int volume);
    bool setDeemphasis(int value);
    bool setBandwidth(int hz);
    bool setAgc(int value);
    bool setMono(bool mono);
    void squelchFor(const SignalReading& s);

    receiver::PortSession& session_;
    receiver::RdsReader reader_;
    TunerState state_;
    bool muted_ = false;
};

}  // namespace modes::xdr
