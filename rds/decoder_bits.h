#pragma once

#include <string>

// The bit arithmetic and constants the decoder's files share.
namespace rds {

inline constexpr int kRtPlusAid = 0x4BD7;
inline constexpr char kEndOfText = 0x0D;

inline int bits(int value, int from, int count) {
    return (value >> from) & ((1 << count) - 1);
}

// Two bytes of a block, high first.
inline void bytesOf(int block, char* out) {
    out[0] = static_cast<char>((block >> 8) & 0xFF);
    out[1] = static_cast<char>(block & 0xFF);
}

inline std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace rds
