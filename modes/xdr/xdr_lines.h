#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rds/group.h"

namespace modes::xdr {

// The tuner protocol's text, as FM-DX clients read it: one line of ASCII a message, "\n" at the
// end, no CR.

// A client's message is cut here, as the tuner servers before this one cut it, bytes.
inline constexpr std::size_t kLongestMessage = 100;
// The signal in dBf (75 ohm): dBuV + 11.25.
inline constexpr double kDbfOverDbuv = 11.25;

// The signal line: "Ss51.25,-1,-1" (s stereo, m mono; S and M the same while mono is forced),
// level in dBf with up to two decimals and no trailing zeros; co- and adjacent-channel
// interference -1: the chip tells neither.
std::string signalLine(int rssiDbuv, bool stereo, bool forcedMono);
// The signal line while the chip cannot be read (it starts in another band): level 0, mono.
std::string noSignalLine(bool forcedMono);
// "51.25", "40", "-3.5": up to two decimals, trailing zeros dropped.
std::string numberText(double value);

// The PI line of a group whose block A came: "P1234", a "?" for each error level of block A
// (1 corrected, 2 heavily corrected). Nothing where block A was lost or could not be corrected.
std::optional<std::string> piLine(const rds::Group& group);
// The group line: the legacy form "R" + blocks B, C, D + error byte (B in bits 1-0, C 3-2, D 5-4;
// 14 characters after R), or the full form "R" + A, B, C, D + error byte (A in bits 7-6 ... D
// 1-0; 18 characters). A block that could not be corrected is sent as 0000 with its error 3.
std::string groupLine(const rds::Group& group, bool full);

// A number after a command letter ("T91400" -> 91400, "Q-1" -> -1); nothing where the rest of the
// line is not one whole decimal integer in range of an int.
std::optional<int> numberAfter(std::string_view line, std::size_t letters = 1);

}  // namespace modes::xdr
