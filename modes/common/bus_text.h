#pragma once

#include <optional>
#include <string>
#include <vector>

#include "receiver/channel_tune.h"

namespace modes {

// A number as the bus tools take it: decimal, or hex after 0x. Nothing for anything else (a sign,
// a blank, more than eight digits).
std::optional<long> parseBusNumber(const std::string& text);

// A byte or a 7-bit address as i2cdetect and i2ctransfer print it: "0x11" (a larger number in
// as many digits as it needs: "0x1234").
std::string hexByte(int value);

// A byte in hex, with or without 0x ("14", "0x14"); nothing for anything else.
std::optional<int> parseHexByte(const std::string& text);

// A bound for people: "1 s", "250 ms".
std::string secondsText(double ms);

// Bytes as i2ctransfer prints a read: "0x80 0x01".
std::string bytesLine(const std::vector<int>& bytes);

// A bus step as people read it: "0.01 ms", "0.2 ms".
std::string stepText(double ms);

// Why a tune of `channel` ("FM:91.40", "AM:1000") did not end well, in one line; empty where it
// did.
std::string tuneFailure(receiver::TuneOutcome outcome, const std::string& channel);

}  // namespace modes
