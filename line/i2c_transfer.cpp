/*
 * Runs I2C messages one byte at a time, so that a missing acknowledge or a stop request takes
 * effect between bytes. transfer() frames each message with START and STOP; the message helpers
 * send the address and move the data, noting a failed byte or a stop in the shared TransferResult.
 * They return false only for a missing acknowledge, so a stopped message still returns true.
 */
#include "line/i2c_transfer.h"

namespace line {
namespace {

int addressByte(int address7, bool read) {
    // Address 0x50 gives 0xA0 to write and 0xA1 to read.
    return ((address7 & 0x7F) << 1) | (read ? 1 : 0);
}

// One write message; false on the first byte nobody acknowledged.
bool writeMessage(I2cBus& bus, const I2cMessage& m, const std::function<bool()>& stop,
                  TransferResult& r) {
    if (bus.i2cOut(addressByte(m.address, false)) == 0) {
        r.failedByte = -1;
        return false;
    }
    for (std::size_t i = 0; i < m.bytes.size(); ++i) {
        if (stop()) {
            r.stopped = true;
            return true;
        }
        if (bus.i2cOut(m.bytes[i] & 0xFF) == 0) {
            r.failedByte = static_cast<int>(i);
            return false;
        }
    }
    return true;
}

// One read message: every byte acknowledged but the last, which ends the read with a NAK.
bool readMessage(I2cBus& bus, const I2cMessage& m, const std::function<bool()>& stop,
                 TransferResult& r) {
    if (bus.i2cOut(addressByte(m.address, true)) == 0) {
        r.failedByte = -1;
        return false;
    }
    std::vector<int>& bytes = r.reads.emplace_back();
    for (int i = 0; i < m.length; ++i) {
        bytes.push_back(bus.i2cIn());
        // After the final byte stop() is not asked, so a read that got its whole length never
        // counts as stopped.
        const bool last = i + 1 == m.length || stop();
        if (last) {
            bus.i2cNak();
            r.stopped = i + 1 < m.length;
            break;
        }
        bus.i2cAck();
    }
    return true;
}

}  // namespace

bool addressAnswers(I2cBus& bus, int address7) {
    bus.i2cStart();
    const bool acked = bus.i2cOut(addressByte(address7, false)) != 0;
    bus.i2cStop();
    return acked;
}

TransferResult transfer(I2cBus& bus, const std::vector<I2cMessage>& messages,
                        const std::function<bool()>& stop) {
    TransferResult r;
    for (std::size_t i = 0; i < messages.size() && !r.stopped; ++i) {
        if (stop()) {
            r.stopped = true;
            break;
        }
        const I2cMessage& m = messages[i];
        bus.i2cStart();
        const bool acked = m.kind == I2cMessage::Kind::Write ? writeMessage(bus, m, stop, r)
                                                             : readMessage(bus, m, stop, r);
        // Sent after a missing acknowledge or a stop too, so that the bus is left idle.
        bus.i2cStop();
        if (!acked) {
            r.failedMessage = static_cast<int>(i);
            break;
        }
    }
    r.complete = !r.stopped && r.failedMessage < 0;
    return r;
}

}  // namespace line
