#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/antenna.h"
#include "sim/band_model.h"
#include "sim/rds_receiver.h"
#include "sim/slave_target.h"

namespace sim {

struct ChipBand;

// How long the chip takes, ns.
struct ChipTiming {
    std::int64_t powerUpNs = 110'000'000;
    std::int64_t propertyNs = 10'000'000;
    std::int64_t commandNs = 300'000;       // CTS after any other command
    std::int64_t fmChannelNs = 60'000'000;  // tune, and each channel of a seek
    std::int64_t amChannelNs = 80'000'000;
    std::set<int> neverComplete{};  // channels whose tune never ends (a faulty chip or board)
    std::set<int> refused{};        // channels whose tune the chip answers with ERR
};

// What GET_REV reports: an Si4735-D60 unless built as something else.
struct ChipIdentity {
    int partNumber = 35;  // last two digits of the part number
    char firmware[2] = {'6', '0'};
    char component[2] = {'2', '0'};
    char revision = 'D';
};

// The receiver chip behind the bus, command by command: power state, properties, tuning and
// seeking on the band model, and the replies laid out byte by byte as the chip sends them. The
// antenna side (coils, GPO pins, capacitor) is the board's Antenna.
class ChipModel final : public SlaveTarget {
  public:
    enum class State { Reset, PoweredDown, Fm, Am };

    ChipModel(BandModel band, Coils coils, ChipTiming timing, ChipIdentity identity = {});

    // TXD on holds the chip in reset and loses all state; releasing it leaves it powered down.
    void setReset(bool held);
    // A chip still powered up in FM or AM from an earlier session (the board kept its supply):
    // it refuses POWER_UP until it is powered down or reset.
    void leftPoweredUp(State state);

    // A complete command frame (the bytes after the write address), taken at its STOP. Gives a
    // protocol fault text when the chip could not take it because it was still busy.
    std::optional<std::string> command(const std::vector<std::uint8_t>& bytes, std::int64_t nowNs);
    // Byte `index` of a read: 0 is the live status byte, then the last command's reply.
    std::uint8_t replyByte(int index, std::int64_t nowNs);

    // On the bus: a command frame, taken at its STOP or at a repeated START after it.
    std::optional<std::string> written(const std::vector<std::uint8_t>& bytes, bool,
                                       std::int64_t nowNs) override {
        return command(bytes, nowNs);
    }
    std::uint8_t readByte(int index, std::int64_t nowNs) override {
        return replyByte(index, nowNs);
    }

    State state() const { return state_; }
    bool inReset() const override { return state_ == State::Reset; }
    // The value a property holds, whatever function the chip runs (nothing: no such property).
    std::optional<int> property(int number) const;
    // GPO1..3: level seen on the pin (not driven reads high through the board's pull-ups).
    bool gpoHigh(int n) const { return antenna_.gpoHigh(n); }
    double coilUh() const { return antenna_.coilUh(state_ == State::Fm); }
    // Tuned frequency now (follows a running seek).
    int frequency(std::int64_t nowNs);

  private:
    struct Seek {
        int from = 0;
        int spacing = 0;
        int channels = 0;  // channels stepped until it stops
        bool bandLimit = false;
        std::int64_t startNs = 0;
    };
    // Everything about tuning, reset together by resetTuner() only.
    struct Tuner {
        int freq = 0;
        bool stcInt = false;  // tune or seek complete
        bool bandLimit = false;
        std::optional<std::int64_t> tuneDoneNs;
        std::optional<Seek> seek;
    };

    const ChipBand& band() const;  // Fm or Am mode only
    // A property the running function has: GET_PROPERTY and SET_PROPERTY take it.
    bool hasProperty(int number) const;
    void resetTuner(int freq);
    void powerUp(State state);
    void settle(std::int64_t nowNs);
    bool busy(std::int64_t nowNs) const { return nowNs < ctsAtNs_; }
    Signal signal(int freq, std::int64_t nowNs) const;
    bool meetsSeekThresholds(const Signal& s) const;
    int seekTop() const;
    void startSeek(std::int64_t nowNs);
    void tuneStatus(bool intAck, bool cancel, std::int64_t nowNs);
    void rsqStatus(std::int64_t nowNs);
    // RDS: the tuned station's groups up to now into the FIFO (FM, tuned, not seeking).
    void receiveRds(std::int64_t nowNs);
    std::vector<std::uint8_t> revisionReply() const;
    bool execute(const std::vector<std::uint8_t>& b, std::int64_t nowNs);
    bool executeTuning(int cmd, const std::vector<std::uint8_t>& b, std::int64_t nowNs);

    BandModel bandModel_;
    Antenna antenna_;
    ChipTiming timing_;
    ChipIdentity identity_;

    State state_ = State::PoweredDown;
    std::int64_t ctsAtNs_ = 0;
    bool err_ = false;
    Tuner tuner_;
    std::map<int, int> properties_;
    std::vector<std::uint8_t> reply_;
    RdsReceiver rds_;
};

}  // namespace sim
