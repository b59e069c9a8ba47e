#pragma once

#include <optional>
#include <string>
#include <vector>

namespace modes {

// A number as the bus tools take it: decimal, or hex after 0x. Nothing for anything else (a sign,
// a blank, more than eight digits).
std::optional<long> parseBusNumber(const std::string& text);

// Bytes as i2ctransfer prints a read: "0x80 0x01".
std::string bytesLine(const std::vector<int>& bytes);

}  // namespace modes
