#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "line/i2c_bus.h"

namespace line {

// One message of a transfer, each a transaction of its own: START, the 7-bit address with the
// R/W bit, the bytes, STOP.
struct I2cMessage {
    enum class Kind { Write, Read };
    Kind kind = Kind::Write;
    int address = 0;         // 7-bit, 0x00..0x7F
    std::vector<int> bytes;  // Write: the bytes to send, each 0..255
    int length = 0;          // Read: how many bytes to clock in (the last one NAKed)
    friend bool operator==(const I2cMessage&, const I2cMessage&) = default;
};

// What a transfer came to. On a missing acknowledge the list stops after that message's STOP.
struct TransferResult {
    bool complete = true;                 // every message ran and every byte sent was acknowledged
    bool stopped = false;                 // `stop` asked for an end before the list was through
    int failedMessage = -1;               // index of the message that got no acknowledge
    int failedByte = -1;                  // -1: its address byte; else the index of the data byte
    std::vector<std::vector<int>> reads;  // one per read message that ran, in order
};

// Whether anything acknowledges `address7` (0x00..0x7F) with the write bit: START, the address
// byte, its acknowledge clock, STOP. Assumes the idle bus and leaves it idle.
bool addressAnswers(I2cBus& bus, int address7);

// Runs the messages in order, each from the idle bus back to the idle bus. `stop` is asked
// between bytes; once it says so the message in hand ends with its STOP (a read NAKs the byte it
// has) and nothing more is sent.
TransferResult transfer(
    I2cBus& bus, const std::vector<I2cMessage>& messages,
    const std::function<bool()>& stop = [] { return false; });

}  // namespace line
