/*
 * Decodes I2C from bare line levels: busLines compares each new pair with the last and turns the
 * difference into a START, a STOP or a clock edge. Rising edges sample SDA and count clocks;
 * falling edges act on that count, setting drive_ (SDA pulled low) for the next clock and closing
 * the byte after the ninth. Written bytes gather in command_ and reach the target at a STOP or
 * repeated START, while read bytes are fetched from it one at a time.
 */
#include "sim/i2c_slave.h"

namespace sim {

// The line levels, the log and the faults survive; only the protocol state is dropped.
void I2cSlave::reset() {
    state_ = State::Idle;
    drive_ = false;
    bit_ = 0;
    command_.clear();
}

// A slave stuck in a 0x00 byte with four bits clocked, holding SDA low. Four more clocks bring
// bit_ to 8 and release SDA; a ninth with SDA high counts as a NAK and ends the read.
void I2cSlave::leftMidRead() {
    state_ = State::Read;
    readIndex_ = 1;
    readByte_ = 0x00;
    bit_ = 4;
    drive_ = true;
    scl_ = true;
    sda_ = false;
}

void I2cSlave::logEvent(BusEvent e) {
    if (log_.size() >= kKeptEvents) log_.pop_front();
    log_.push_back(std::move(e));
}

// Past their limits the fault list keeps the oldest entries, the log the newest. The text is
// copied into the list before the log takes it by move.
void I2cSlave::fault(std::string text, std::int64_t nowNs) {
    if (faults_.size() < kKeptFaults) faults_.push_back(text);
    logEvent({BusEvent::Fault, nowNs, 0, false, false, std::move(text)});
}

void I2cSlave::byteDone(int value, bool acked, bool read, std::int64_t nowNs) {
    logEvent({BusEvent::Byte, nowNs, value, acked, read});
    ++bytesInFrame_;
}

// Inside a byte: some of its clocks have been given, but not all nine.
bool I2cSlave::midByte() const {
    // One clock is not enough to count as inside a byte: SCL must rise before a START or STOP can
    // come, and that rise already takes bit_ from 0 to 1.
    const bool active = state_ == State::Address || state_ == State::Write ||
                        state_ == State::Read || state_ == State::Ignore;
    return active && bit_ > 1 && bit_ < 9;
}

void I2cSlave::busLines(bool scl, bool sda, std::int64_t nowNs) {
    // The levels are followed even in reset, so that leaving it does not produce a false edge.
    if (target_.inReset()) {
        scl_ = scl;
        sda_ = sda;
        return;
    }
    if (scl && scl_ && sda != sda_) {
        // SDA moved while SCL was high: START or STOP, nothing else is allowed to do that.
        sda_ = sda;
        if (!sda) {
            start(nowNs);
        } else {
            stop(nowNs);
        }
        return;
    }
    const bool wasScl = scl_;
    scl_ = scl;
    sda_ = sda;
    if (scl && !wasScl) rising(sda, nowNs);
    if (!scl && wasScl) falling(nowNs);
}

void I2cSlave::start(std::int64_t nowNs) {
    if (state_ == State::Read) fault("read cut short by a START (no NAK from the master)", nowNs);
    if (midByte()) fault("START in the middle of a byte: SDA changed while SCL was high", nowNs);
    if (state_ == State::Write && !command_.empty() && !midByte()) {
        // Repeated START after a complete write: the command still counts.
        if (auto f = target_.written(command_, false, nowNs)) fault(*f, nowNs);
    }
    logEvent({BusEvent::Start, nowNs});
    state_ = State::Address;
    drive_ = false;
    bit_ = 0;
    shift_ = 0;
    bytesInFrame_ = 0;
    command_.clear();
}

void I2cSlave::stop(std::int64_t nowNs) {
    if (state_ == State::Idle) return;
    // STOP from an idle bus (START, then STOP with no clock): nothing happened.
    const bool empty = state_ == State::Address && bytesInFrame_ == 0 && bit_ == 0;
    if (empty) {
        // Dropped only if it is still the last entry.
        if (!log_.empty() && log_.back().kind == BusEvent::Start) log_.pop_back();  // its START
        state_ = State::Idle;
        return;
    }
    if (state_ == State::Read) {
        fault("read cut short by a STOP (no NAK from the master)", nowNs);
    } else if (midByte() || (state_ == State::Address && bytesInFrame_ == 0)) {
        fault("transaction cut short: STOP in the middle of a byte", nowNs);
    }
    logEvent({BusEvent::Stop, nowNs});
    // The target sees the frame after the STOP is logged, so a fault it returns follows that STOP
    // in the log.
    if (state_ == State::Write && !command_.empty() && !midByte()) {
        if (auto f = target_.written(command_, true, nowNs)) fault(*f, nowNs);
    }
    command_.clear();
    state_ = State::Idle;
    drive_ = false;
    bit_ = 0;
}

void I2cSlave::rising(bool sda, std::int64_t) {
    switch (state_) {
        case State::Address:
        case State::Write:
        case State::Ignore:
            if (bit_ < 8) shift_ = (shift_ << 1) | (sda ? 1 : 0);
            if (bit_ < 9) ++bit_;
            break;
        case State::Read:
            if (bit_ == 8) masterAck_ = !sda;  // ninth clock: the master's ACK or NAK
            if (bit_ < 9) ++bit_;
            break;
        case State::Idle:
        case State::ReadDone:
            break;
    }
}

void I2cSlave::falling(std::int64_t nowNs) {
    switch (state_) {
        case State::Address:
        case State::Write:
        case State::Ignore:
            if (bit_ == 8) {
                // Eight bits in: acknowledge through the ninth clock if the byte is ours.
                const bool ours = state_ == State::Write ||
                                  (state_ == State::Address && (shift_ >> 1) == address_ &&
                                   target_.takesAddress(nowNs));
                // Byte 0x22 is address 0x11 with a write, 0x23 the same address with a read. If
                // not ours, SDA stays released, which the master sees as a NAK.
                drive_ = ours;
            } else if (bit_ == 9) {
                const int value = shift_ & 0xFF;
                // drive_ still holds the ACK decision from the eighth clock, so it is read before
                // being cleared.
                const bool acked = drive_;
                byteDone(value, acked, false, nowNs);
                drive_ = false;
                bit_ = 0;
                shift_ = 0;
                if (state_ == State::Address) {
                    if (!acked) {
                        // Bytes for another address are still counted and logged, unacknowledged,
                        // until the next START or STOP.
                        state_ = State::Ignore;
                    } else if (value & 1) {
                        state_ = State::Read;
                        readIndex_ = 0;
                        readByte_ = target_.readByte(readIndex_, nowNs);
                        drive_ = (readByte_ & 0x80) == 0;  // first bit goes up at once
                    } else {
                        state_ = State::Write;
                    }
                } else if (state_ == State::Write) {
                    command_.push_back(static_cast<std::uint8_t>(value));
                }
            }
            break;
        case State::Read:
            if (bit_ >= 1 && bit_ < 8) {
                // Bits go out highest first: after three clocks the mask is 0x10, the fourth bit.
                // A 1 is sent by letting SDA go.
                drive_ = (readByte_ & (0x80 >> bit_)) == 0;
            } else if (bit_ == 8) {
                drive_ = false;  // the master's turn to ACK or NAK
            } else if (bit_ == 9) {
                byteDone(readByte_, masterAck_, true, nowNs);
                bit_ = 0;
                if (masterAck_) {
                    // The next byte is asked for only once the master has acknowledged, so it
                    // reflects the target at that moment.
                    readByte_ = target_.readByte(++readIndex_, nowNs);
                    drive_ = (readByte_ & 0x80) == 0;
                } else {
                    // SDA was already released at the eighth clock, leaving the master free to
                    // make its STOP.
                    state_ = State::ReadDone;
                }
            }
            break;
        case State::Idle:
        case State::ReadDone:
            break;
    }
}

}  // namespace sim
