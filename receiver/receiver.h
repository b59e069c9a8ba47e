#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

#include "line/i2c_bus.h"
#include "line/line_interface.h"
#include "receiver/commands.h"
#include "receiver/receiver_readings.h"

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

// The receiver's commands, one operation each: a write transaction with the command frame and,
// for the status commands, one read transaction whose reply lands in `readings()`. Nothing is
// checked: no status bit is looked at, nothing is retried; callers wait fixed times instead.
// Only on a bus faster than standard is CTS read before each frame (awaitClearToSend).
class Receiver {
  public:
    explicit Receiver(line::LineInterface& line) : line_(line), bus_(line) {}

    const ReceiverReadings& readings() const { return readings_; }
    line::I2cBus& bus() { return bus_; }
    line::LineInterface& line() { return line_; }
    // Whether the chip acknowledged its address in every transaction of the last operation. The
    // commands go on regardless; a mode that must tell "no answer" from a reply asks this.
    bool answered() const { return answered_; }

    void PowerDown();
    void Get_Int_Status();
    void FM_Tune_Freq(double f10kHz);
    void FM_Seek_Freq();
    void FM_Tune_Status();
    void AM_Tune_Freq(double freqKhz);
    void AM_Seek_Freq();
    void AM_Tune_Status();
    void AM_RSQ_Status();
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
    void Init_AM();

    // Any command frame (the bytes after the write address) as one write transaction, and one
    // read transaction of `count` bytes, status first. For the bus tools: the chip's whole
    // command set, not only the bench's own.
    void sendFrame(const std::vector<int>& bytes);
    std::vector<int> readBytes(int count);

    // A fixed wait, for handlers that give the receiver time instead of polling it.
    void wait(double ms) { line_.DELAY(ms); }

  private:
    // The status byte and the longest reply after it.
    using Reply = std::array<int, 1 + si4735::kLongestReplyBytes>;

    // At a step faster than the standard one a frame no longer outlasts the chip's work on the
    // command before it (a property takes 10 ms, POWER_UP 110 ms): the status alone is read until
    // the chip is clear to send, bounded as a command's wait for CTS is. At the standard pace
    // nothing is read, and the frames stay as they always were. Gives the last status read where
    // the chip answered one.
    std::optional<int> awaitClearToSend();
    void writeFrame(std::initializer_list<int> bytes);
    // The status and `replyBytes` after it, in one read transaction.
    Reply readReply(int replyBytes);
    void tuneFreq(int command, double freq);
    void readTuneStatus(int command, bool wideAntCap);

    line::LineInterface& line_;
    line::I2cBus bus_;
    ReceiverReadings readings_;
    bool answered_ = false;
};

}  // namespace receiver
