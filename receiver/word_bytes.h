#pragma once

#include <cstdint>

namespace receiver {

// A 16-bit argument as it goes on the bus, high byte first, each 0..255.
struct WordBytes {
    int high = 0;
    int low = 0;
    friend bool operator==(const WordBytes&, const WordBytes&) = default;
};

// Rounds `value` to a whole number n (a half to the even neighbour), then
//   high = low eight bits of (n / 256, truncated toward zero),   low = n AND 255
// (two's complement), so -4 gives 0x00, 0xFC and 65536 gives 0x00, 0x00.
// The rule is applied to the exact whole number for every finite double, however large
// (no 32-bit overflow); NaN and the infinities, which name no number, are sent as 0.
WordBytes splitWord(double value);

}  // namespace receiver
