#pragma once

#include <string>
#include <string_view>

#include "rds/group.h"

// RDS Spy's hex group format, one group a line: "6204 0130 966B 594C", "----" for a block that
// was lost or could not be corrected. RDS Spy's own logs carry a "<recorder=...>" header line
// and a time stamp after each group ("@2019/05/04 20:15:21.52"); both are taken.
namespace rds {

struct HexLine {
    enum class Kind { Group, Skipped, Malformed };
    Kind kind = Kind::Skipped;
    Group group;        // Kind::Group: the blocks read, each clean or lost
    std::string error;  // Kind::Malformed: what is wrong, for a line that names the line's number
};

// One line of a hex file. Blank lines, comments ('#', '%') and RDS Spy's header lines are
// skipped, and a byte-order mark before a line. A malformed line's error holds no byte of the
// line unescaped.
HexLine parseHexLine(std::string_view line);

// A group as one hex line; a block that cannot be taken as it came (lost, uncorrectable, or
// corrected heavily: the line has no room for its error level) as "----".
std::string hexLine(const Group& g);

}  // namespace rds
