#pragma once

#include <cstdint>

#include "line/bus_pace.h"
#include "line/line_interface.h"
#include "line/transaction.h"

namespace line {

// I2C master clocked by hand on the port's modem lines:
//   DTR on pulls SDA low, RTS on pulls SCL low, CTS on means SDA is low on the bus.
// Every line change is followed by one bus step, the pace's (the standard kStepMs unless the
// master is made with another), and each acknowledge clock by a pause in the same proportion;
// the master never reads SCL back and never waits for the slave (no clock stretching, no
// time-outs, no retries).
// On a port whose CTS shows SDA only some time after it changes (a USB adapter that caches its
// modem status: LineInterface::readBack), each read of SDA comes no earlier than that delay after
// the last line change that could move SDA: a DTR change, or SCL falling (the slave puts up its
// next bit). The steps already made count towards it. On a port that follows at once nothing
// changes.
class I2cBus {
  public:
    // The standard pace: T, the wait after every line change, and the wait after the
    // acknowledge clock of a byte, ms.
    static constexpr double kStepMs = kStandardStepMs;
    static constexpr double kAckPauseMs = kStandardAckPauseMs;

    explicit I2cBus(LineInterface& line, BusPace pace = {}) : line_(line), pace_(pace) {}

    BusPace pace() const { return pace_; }
    // Another pace from the next operation on (the window's port changed, or a faster step did
    // not hold).
    void setPace(BusPace pace) { pace_ = pace; }

    // Assumes the idle bus (both lines released). START (SDA falls while SCL is high), then
    // SCL low. Leaves SDA and SCL low.
    void i2cStart();
    // STOP: SDA low while SCL is released, then SDA rises while SCL is high. Leaves the bus idle
    // with both lines released, whatever state it found.
    void i2cStop();
    // Sends the low eight bits of `value`, most significant first, then clocks the acknowledge.
    // Assumes SCL low. Gives 1 when the slave held SDA low (ACK), else 0. Leaves SCL low and SDA
    // released.
    int i2cOut(std::int64_t value);
    // Clocks in one byte, 0..255. Assumes SCL low and SDA already released (as i2cOut's
    // acknowledge clock, i2cAck and i2cNak leave it); it never touches DTR.
    int i2cIn();
    // Acknowledges a byte just read, then releases SDA. Leaves SCL low.
    void i2cAck();
    // Leaves SDA released during the acknowledge clock: marks the last byte of a read.
    void i2cNak();

    // A whole transaction at this bus's pace (Transaction::write, ::read, or built part by
    // part), run by the line in one go: its results.
    Transaction::Result run(const Transaction& t);

    // The transactions begun on its line so far (each START), by this bus or another: whoever
    // holds the reply of a command can tell whether another command may have replaced it since.
    std::int64_t transactions() const { return line_.transactionsRun(); }

  private:
    std::vector<bool> runSteps(const Transaction& t);

    LineInterface& line_;
    std::int64_t sdaMovedNs_ = 0;
    bool movedSeen_ = false;
    BusPace pace_;
};

}  // namespace line
