/*
 * Takes one command frame from its text to a result: words become bytes, the port is opened,
 * receiver::runCommand does the exchange, and its answer is sorted into a status, a line for
 * standard output and a message. Parsing touches no port, so bad input can be turned down before
 * anything is opened.
 */
#include "modes/command/chip_frame.h"

#include <cctype>
#include <cstdio>

#include "modes/common/bus_text.h"
#include "receiver/commands.h"

namespace modes {
namespace {
namespace si = receiver::si4735;
}  // namespace

ChipFrame parseChipFrame(const std::vector<std::string>& words) {
    ChipFrame frame;
    for (const std::string& word : words) {
        const auto byte = parseHexByte(word);
        // The bytes before the bad word stay in the frame, so a caller has to look at `error`, not
        // at whether there are bytes.
        if (!byte) {
            frame.error = "'" + word + "' is not a hex byte (14 or 0x14)";
            return frame;
        }
        frame.bytes.push_back(*byte);
    }
    if (frame.bytes.size() > static_cast<std::size_t>(kMaxFrameBytes)) {
        frame.error = "a command frame has at most " + std::to_string(kMaxFrameBytes) +
                      " bytes, the command and its arguments";
    }
    return frame;
}

// The two-character limit also shuts out 0x forms, which take at least three: "8" and "08" give 8,
// "0x8" gives nothing.
std::optional<int> parseReplyCount(const std::string& text) {
    // Decimal only: a count, not a byte.
    const auto n = text.size() <= 2 ? parseBusNumber(text) : std::nullopt;
    if (!n || *n > si::kMaxReadAfterStatus) return std::nullopt;
    return static_cast<int>(*n);
}

FrameOutcome runChipFrame(line::LineInterface& line, const std::vector<int>& frame, int replyBytes,
                          const BusSetup& setup) {
    FrameOutcome outcome;
    BusPort bus = openBusPort(line, setup);
    if (bus.refuses(outcome)) return outcome;
    const receiver::CommandAnswer a =
        receiver::runCommand(bus.session.receiver(), frame, replyBytes);
    outcome.answer = a;
    // Asked before the answer is looked at: with the device gone, silence says nothing about the
    // chip.
    if (bus.wentAway(outcome)) return outcome;
    // Failed until shown otherwise: only the last branch below sets kDone.
    outcome.status = kFailed;
    if (!a.answered) {
        outcome.message =
            "the chip does not answer at " + hexByte(si::kAddress) + " (see --probe, --scan)";
        return outcome;
    }
    const std::string names = receiver::statusBitNames(a.status());
    // Filled in before the checks, so a refused command still has its bytes to print.
    outcome.line = bytesLine(a.reply) + "  " + (names.empty() ? std::string("-") : names);
    if (a.notAcknowledged > 0) {
        outcome.message = "the chip did not acknowledge the frame's byte " +
                          std::to_string(a.notAcknowledged) +
                          " (from 0, the address 0x22): it did not take the command";
    } else if (!a.clearToSend) {
        outcome.message = "the chip did not get clear to send within " +
                          secondsText(si::kClearToSendBoundMs) + ": the reply was not read";
    } else if (a.refused()) {
        outcome.message =
            "the chip answered ERR: it did not take the command (one it does not know, a bad "
            "argument, or not in its power state)";
    } else {
        outcome.status = kDone;
    }
    return outcome;
}

}  // namespace modes
