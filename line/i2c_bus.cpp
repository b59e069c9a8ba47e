/*
 * Turns each bus operation into a Transaction at the current pace, hands all its steps to the line
 * in one run and decodes the returned samples afterwards.
 */
#include "line/i2c_bus.h"

namespace line {

std::vector<bool> I2cBus::runSteps(const Transaction& t) {
    if (line_.readBack().delayNs > 0 && !movedSeen_) {
        // Nothing known of what came before this bus: count SDA as moving now.
        movedSeen_ = true;
        sdaMovedNs_ = line_.nowNs();
    }
    // Counted before the steps go out, so a START counts even where the line fails during the run.
    line_.countTransactions(t.starts());
    return line_.runSteps(t.steps(), sdaMovedNs_);
}

Transaction::Result I2cBus::run(const Transaction& t) {
    return t.results(runSteps(t));
}

void I2cBus::i2cStart() {
    runSteps(Transaction(pace_).start());
}

void I2cBus::i2cStop() {
    runSteps(Transaction(pace_).stop());
}

int I2cBus::i2cOut(std::int64_t value) {
    return run(Transaction(pace_).out(value)).acks.front();
}

int I2cBus::i2cIn() {
    return run(Transaction(pace_).in()).bytes.front();
}

void I2cBus::i2cAck() {
    runSteps(Transaction(pace_).ack());
}

void I2cBus::i2cNak() {
    runSteps(Transaction(pace_).nak());
}

}  // namespace line
