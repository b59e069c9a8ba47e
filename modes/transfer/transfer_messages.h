#pragma once

#include <optional>
#include <string>
#include <vector>

#include "line/i2c_transfer.h"

namespace modes {

// The most bytes one message may carry, as i2ctransfer allows.
inline constexpr int kMaxMessageBytes = 65535;

struct MessageList {
    std::vector<line::I2cMessage> messages;
    std::string error;  // empty, or one line saying which word is wrong and why
};

// Reads i2ctransfer's message syntax: "w<N>@<addr> <byte>..." writes N bytes, "r<N>@<addr>"
// reads N; "@<addr>" may be left out after the first message, which then goes to the address
// before. Numbers are decimal or 0x hex; a write's last byte may carry a suffix that fills the
// message up to N: "=" the same byte, "+" counting up, "-" counting down (each wrapping at 8 bits).
MessageList parseMessages(const std::vector<std::string>& words);

// "w2@0x50", "r1@0x50": the message as it was asked for.
std::string messageText(const line::I2cMessage& message);

}  // namespace modes
