/*
 * Simulates the radio chip at the level of command and reply bytes. command() runs a command at
 * once and notes in ctsAtNs_ when the chip is ready again; replyByte() then builds the status byte
 * afresh on each read and serves the rest from reply_. There is no clock inside: every timed call
 * passes nowNs, and pending tuning and RDS reception are brought up to that time when a caller
 * asks. State decides which commands are taken and, through band(), which ChipBand applies.
 */
#include "sim/chip_model.h"

#include <algorithm>
#include <cstdio>

#include "sim/chip_band.h"
#include "sim/chip_numbers.h"
#include "sim/sim_clock.h"

namespace sim {

using namespace chip;

namespace {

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

// Any state but Fm gives the AM record, powered down and reset included, so the answer means
// something only while the chip is powered up.
const ChipBand& ChipModel::band() const {
    return state_ == State::Fm ? kFmBand : kAmBand;
}

void ChipModel::resetTuner(int freq) {
    tuner_ = Tuner{};
    tuner_.freq = freq;
}

// Holding reset wipes the chip each time, and letting go wipes it once more on the way to powered
// down. Releasing a reset that isn't held returns early, so a running chip keeps its tuning and
// properties.
void ChipModel::setReset(bool held) {
    if (held) {
        state_ = State::Reset;
    } else if (state_ == State::Reset) {
        state_ = State::PoweredDown;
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

void ChipModel::leftPoweredUp(State state) {
    if (state == State::Fm || state == State::Am) powerUp(state);
}

void ChipModel::powerUp(State state) {
    // The state must be set first: band() reads it to choose whose seek bottom becomes the
    // starting frequency. The antenna's GPO settings are left alone here; setReset() clears them.
    state_ = state;
    properties_ = defaultProperties();
    resetTuner(*property(band().seekBottom));
    rds_ = RdsReceiver{};
}

void ChipModel::receiveRds(std::int64_t nowNs) {
    if (state_ != State::Fm) return;
    // A tune that has finished by now must be completed first, or the check below would still see
    // the tuner moving.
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
    // The dereferences rely on both thresholds being in the default table; SET_PROPERTY changes
    // values but adds no numbers.
    return s.snrDb >= *property(band().snrThreshold) &&
           s.rssiDbuv >= *property(band().rssiThreshold);
}

// GET_REV's reply after the status: part number, firmware major/minor, patch id (none), component
// major/minor and chip revision; the versions as ASCII.
std::vector<std::uint8_t> ChipModel::revisionReply() const {
    return {0,
            lo(identity_.partNumber),
            lo(identity_.firmware[0]),
            lo(identity_.firmware[1]),
            0,
            0,
            lo(identity_.component[0]),
            lo(identity_.component[1]),
            lo(identity_.revision)};
}

// Runs one command; false when the chip does not accept it (ERR).
bool ChipModel::execute(const std::vector<std::uint8_t>& b, std::int64_t nowNs) {
    const int cmd = b[0];
    const std::size_t n = b.size();
    reply_.clear();
    // Set before any check, so a refused command keeps the chip busy too. POWER_UP and
    // SET_PROPERTY replace it with their own times.
    ctsAtNs_ = later(nowNs, timing_.commandNs);

    if (state_ == State::PoweredDown) {
        // Only POWER_UP, with FUNC 0 (FM receive) or 1 (AM receive).
        if (cmd != POWER_UP || n != 3 || (b[1] & 0x0F) > 1) return false;
        powerUp((b[1] & 0x0F) == 0 ? State::Fm : State::Am);
        ctsAtNs_ = later(nowNs, timing_.powerUpNs);
        return true;
    }
    switch (cmd) {
        case POWER_DOWN:
            if (n != 1) return false;
            // Properties keep their values here, but the next power-up puts the defaults back.
            state_ = State::PoweredDown;
            resetTuner(0);
            return true;
        case GET_INT_STATUS:
            return n == 1;
        case GET_REV:
            if (n != 1) return false;
            reply_ = revisionReply();
            return true;
        case SET_PROPERTY: {
            // Numbers and values come high byte first: after two leading bytes, 11 05 00 1E sets
            // property 0x1105 to 30. A wrong length gives -1, which the table doesn't hold, so the
            // command is refused.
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
            if (state_ != State::Fm || n != 2) return false;  // FM only
            receiveRds(nowNs);
            const std::vector<std::uint8_t> resp = rds_.status(b[1]);
            // The leading 0 only holds the place of the status byte, which replyByte() computes
            // itself, so the RDS bytes start at index 1.
            reply_ = {0};
            reply_.insert(reply_.end(), resp.begin(), resp.end());
            return true;
        }
        case GPIO_CTL:
            if (n != 2) return false;
            // The pins choose the coil: GPIO_CTL with 0x02 and GPIO_SET with 0x00 drive GPO1 low,
            // which switches AM to the kwUh rod.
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

// The returned text reports a command sent too early, which is dropped and leaves the earlier
// reply and ERR as they were. A command the chip refuses gives no text; it shows as ERR in the
// status. In reset, or with no bytes, nothing happens.
std::optional<std::string> ChipModel::command(const std::vector<std::uint8_t>& bytes,
                                              std::int64_t nowNs) {
    if (bytes.empty() || state_ == State::Reset) return std::nullopt;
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
        // Reading past the end of the reply gives 0.
        return i < reply_.size() ? reply_[i] : 0;
    }
    settle(nowNs);
    std::uint8_t status = 0;
    if (!busy(nowNs)) status |= kCts;
    if (err_) status |= kErr;
    if (tuner_.stcInt) status |= kStcInt;
    if (state_ == State::Fm) {
        // Reception is brought up to date before the interrupt is tested, so that the bit reflects
        // what has arrived by nowNs.
        receiveRds(nowNs);
        if (rds_.interrupt(*property(FM_RDS_INT_SOURCE))) status |= kRdsInt;
    }
    return status;
}

}  // namespace sim
