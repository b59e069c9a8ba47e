#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "line/i2c_bus.h"
#include "line/line_interface.h"
#include "receiver/bands.h"
#include "receiver/commands.h"
#include "receiver/poll_bound.h"
#include "receiver/receiver_readings.h"
#include "receiver/steps.h"

namespace receiver {

// What GET_REV tells of the chip: part number, firmware, component and chip revision.
struct ChipRevision {
    int status = 0;
    int partNumber = 0;      // the last two digits: 35 for an Si4735
    char firmwareMajor = 0;  // ASCII digits, as sent
    char firmwareMinor = 0;
    int patchId = 0;
    char componentMajor = 0;
    char componentMinor = 0;
    char chipRevision = 0;  // ASCII letter

    bool operator==(const ChipRevision&) const = default;
};

// What reading the status alone until the chip is clear to send came to.
struct StatusPoll {
    bool answered = false;     // the chip acknowledged its address in every read
    bool clearToSend = false;  // the last status read had CTS
    int status = 0;            // the last status read
    int polls = 0;             // status reads
};

// The receiver's commands, one operation each: a write transaction with the command frame and,
// for the status commands, one read transaction whose reply lands in `readings()`. Nothing is
// checked: no status bit is looked at, nothing is retried; callers wait fixed times instead.
// Only on a bus faster than standard is CTS read before each frame where it is not known to be
// set (awaitClearToSend). Every
// acknowledge the bus master reads comes up: the address's of the last operation (answered()),
// and the first frame the chip did not acknowledge whole (firstNak()).
class Receiver {
  public:
    explicit Receiver(line::LineInterface& line, line::BusPace pace = {})
        : line_(line), bus_(line, pace) {}

    const ReceiverReadings& readings() const { return readings_; }
    line::I2cBus& bus() { return bus_; }
    line::LineInterface& line() { return line_; }
    line::BusPace pace() const { return bus_.pace(); }
    // Another pace from the next frame on.
    void setPace(line::BusPace pace) { bus_.setPace(pace); }
    // Whether the chip acknowledged its address in every transaction of the last operation. The
    // commands go on regardless; a mode that must tell "no answer" from a reply asks this.
    bool answered() const { return answered_; }
    // The first frame since forgetNaks() in which the chip left a byte unacknowledged that it
    // should have acknowledged (any byte of a write, the address of a read), as the frame log
    // writes it: "W 22A 12A 00A 40N 00N 00N 2AN". Empty while there was none.
    const std::string& firstNak() const { return firstNak_; }
    void forgetNaks() { firstNak_.clear(); }

    void PowerDown();
    void Get_Int_Status();
    void FM_Tune_Freq(double f10kHz);
    void FM_Seek_Freq();
    void FM_Tune_Status();
    void AM_Tune_Freq(double freqKhz);
    void AM_Seek_Freq();
    void AM_Tune_Status();
    void AM_RSQ_Status();
    // The FM signal: RSSI, SNR and the stereo pilot (Pilot).
    void FM_RSQ_Status();
    // The signal alone, in the band given: FM_ or AM_RSQ_STATUS read through the RSSI (status,
    // interrupts, valid and AFC, pilot and blend, RSSI), the SNR after it left unread, a byte
    // less on the bus. Into Status, RSSI and (FM) Pilot.
    void readSignalLevel(Band band);
    void Set_Property(double property, double value);
    void GPIO_CTL(int value);
    void GPIO_SET(int value);

    // The status byte alone: one read transaction, no command. Its ERR bit tells whether the chip
    // took the last command; its CTS and interrupt bits stand as they are now. Into `Status`.
    void Read_Status();

    // GET_REV (powered up only). Leaves the readings alone.
    ChipRevision Get_Rev();

    // POWER_UP with the given function byte and analog audio out.
    void PowerUp(int function);
    // AM power-up: the power-up frame alone at raised priority, then si4735::kPowerUpMs for the
    // chip.
    Steps<void> Init_AM();

    // Any command frame (the bytes after the write address) as one write transaction, and one
    // read transaction of `count` bytes, status first. For the bus tools: the chip's whole
    // command set, not only the bench's own.
    // Gives each byte's acknowledge, the address's first (1: acknowledged).
    std::vector<int> sendFrame(const std::vector<int>& bytes);
    std::vector<int> readBytes(int count);

    // A fixed wait, for handlers that give the receiver time instead of polling it.
    void wait(double ms) { line_.DELAY(ms); }

    // The status alone, read until the chip is clear to send, does not answer, the port goes,
    // or `bound` has passed: every wait for CTS after a command is this one.
    StatusPoll pollStatus(PollBound& bound);
    // The same a step at a time: each read a turn (receiver/steps.h).
    Steps<StatusPoll> pollSteps(PollBound& bound);

  private:
    // The status byte and the longest reply after it.
    using Reply = std::array<int, 1 + si4735::kLongestReplyBytes>;

    // At a step faster than the standard one a frame no longer outlasts the chip's work on the
    // command before it (a property takes 10 ms, POWER_UP 110 ms): the status alone is read until
    // the chip is clear to send, bounded as a command's wait for CTS is; nothing where a status
    // read already showed CTS with no transaction on the line since (CTS falls only with a
    // command). At the standard pace nothing is read, and the frames stay as they always were.
    // Gives the last status read where it read one the chip answered.
    std::optional<int> awaitClearToSend();
    void writeFrame(std::initializer_list<int> bytes);
    // One write transaction of `bytes` after the write address: each byte's acknowledge.
    std::vector<int> transmit(const std::vector<int>& bytes);
    // The status and `replyBytes` after it, in one read transaction.
    Reply readReply(int replyBytes);
    void tuneFreq(int command, double freq);
    void readTuneStatus(int command, bool wideAntCap);
    void readRsqStatus(int command, int replyBytes = si4735::kRsqStatusReplyBytes);

    line::LineInterface& line_;
    line::I2cBus bus_;
    ReceiverReadings readings_;
    bool answered_ = false;
    std::string firstNak_;
    // The line's transactions as they stood when a status read last showed CTS.
    std::int64_t clearToSendAt_ = -1;
};

}  // namespace receiver
