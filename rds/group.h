#pragma once

#include <array>
#include <cstdint>
#include <string>

// One RDS group: four 16-bit blocks (A, B, C or C', D) and how sure each is.
namespace rds {

enum Block { A = 0, B = 1, C = 2, D = 3 };

// How long one group takes on the air, ms: four 26-bit blocks at 1187.5 bit/s (87.6 ms, 11.4
// groups a second).
inline constexpr double kGroupMs = 104 / 1.1875;

// A block's error level as the receiver gives it (the SI4735's BLE): 0 no errors, 1 one or two
// bits corrected, 2 three to five corrected, 3 uncorrectable. A block that never arrived counts
// as 3.
inline constexpr int kNoErrors = 0;
inline constexpr int kCorrected = 1;
inline constexpr int kHeavilyCorrected = 2;
inline constexpr int kUncorrectable = 3;

struct Group {
    std::array<std::uint16_t, 4> blocks{};
    std::array<int, 4> errors{kUncorrectable, kUncorrectable, kUncorrectable, kUncorrectable};

    // Whether a block is there to decode at all: neither lost nor uncorrectable.
    bool has(Block b) const { return errors[b] < kUncorrectable; }
    // Whether a block can be taken as it came: at most one or two bits corrected. A block the
    // receiver corrected heavily is now and then corrected to the wrong word.
    bool sure(Block b) const { return errors[b] <= kCorrected; }
    int block(Block b) const { return blocks[b]; }

    int type() const { return blocks[B] >> 12; }             // 0..15, with has(B)
    bool versionB() const { return (blocks[B] >> 11) & 1; }  // with has(B)
    // "0A", "15B": the group's type and version.
    std::string typeName() const;
};

// The programme identification of a group: block A, or in a version B group block C' where A is
// missing; -1 where neither is there.
int piOf(const Group& g);

}  // namespace rds
