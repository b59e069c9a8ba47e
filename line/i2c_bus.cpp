#include "line/i2c_bus.h"

#include "line/process_priority.h"
#include "line/read_back.h"

namespace line {

void I2cBus::refresh() {
    readBackNs_ = line_.readBack().delayNs;
    if (readBackNs_ > 0 && !movedSeen_) {
        // Nothing known of what came before this bus: count SDA as moving now.
        movedSeen_ = true;
        sdaMovedNs_ = line_.nowNs();
    }
}

int I2cBus::sdaLow() {
    return readBackNs_ > 0 ? ctsAfter(line_, sdaMovedNs_) : line_.CTS();
}

void I2cBus::i2cStart() {
    refresh();
    ++transactions_;
    dtr(1);  // SDA falls while SCL is high: START
    rts(1);  // SCL low, ready for the first data bit
}

void I2cBus::i2cStop() {
    refresh();
    dtr(1);     // SDA low (SCL may be low or high here)
    rts(0);     // SCL released
    dtr(0);     // SDA rises while SCL is high: STOP, bus idle
    yieldAtRealtime();  // at real-time priority: the rest of the machine's turn, between frames
}

int I2cBus::i2cOut(std::int64_t value) {
    refresh();
    const auto byte = static_cast<unsigned>(value & 0xFF);
    for (unsigned mask = 0x80; mask != 0; mask >>= 1) {
        dtr((byte & mask) == 0 ? 1 : 0);  // a 0 bit pulls SDA low; SCL is low while it changes
        rts(0);                           // SCL high: the slave samples the bit
        rts(1);
    }
    // Acknowledge clock: release SDA so the slave can pull it low.
    dtr(0);
    rts(0);
    const int acked = sdaLow() != 0 ? 1 : 0;
    line_.DELAY(pace_.stepMs());
    line_.RTS(1);  // SCL low: a slave that sends next puts up its first bit
    sdaMayMove();
    line_.DELAY(pace_.ackPauseMs());
    return acked;
}

int I2cBus::i2cIn() {
    refresh();
    int value = 0;
    for (int mask = 0x80; mask != 0; mask >>= 1) {
        line_.RTS(0);  // SCL high: the slave's bit is valid
        line_.DELAY(pace_.stepMs());
        if (sdaLow() == 0) value += mask;  // CTS off: SDA high, a 1 bit
        line_.DELAY(pace_.stepMs());
        rts(1);  // SCL low: the slave puts up its next bit
    }
    return value;
}

void I2cBus::i2cAck() {
    refresh();
    dtr(1);  // SDA low through the acknowledge clock
    rts(0);
    rts(1);
    dtr(0);  // release SDA for the slave's next byte
}

void I2cBus::i2cNak() {
    refresh();
    dtr(0);  // SDA stays released: no acknowledge
    rts(0);
    rts(1);
}

}  // namespace line
