#pragma once

#include <optional>
#include <string>
#include <vector>

#include "line/line_interface.h"
#include "modes/common/bus_port.h"
#include "receiver/chip_command.h"

namespace modes {

// The longest command frame taken: the command byte and its arguments.
inline constexpr int kMaxFrameBytes = 16;

struct ChipFrame {
    std::vector<int> bytes;
    std::string error;  // empty, or one line saying which word is wrong and why
};

// The command's bytes, each a hex byte with or without 0x ("14", "0x14").
ChipFrame parseChipFrame(const std::vector<std::string>& words);
// --reply's value: how many bytes after the status, 0 to si4735::kMaxReadAfterStatus. Nothing
// where it is no such number.
std::optional<int> parseReplyCount(const std::string& text);

// kDone: the chip took the command; kFailed: ERR, no answer, or no CTS.
struct FrameOutcome : BusOutcome {
    receiver::CommandAnswer answer;
    std::string line;  // for standard output: the bytes read and the status bits by name
};

// Opens the port and runs one command (receiver::runCommand): the frame to the chip, the status
// polled until CTS, then the status with `replyBytes` after it. The chip is neither reset nor
// started. The port is let go at the end (TXD off, then closed).
FrameOutcome runChipFrame(line::LineInterface& line, const std::vector<int>& frame, int replyBytes,
                          const BusSetup& setup);

}  // namespace modes
