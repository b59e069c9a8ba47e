/*
 * Makes --command a row of the mode table. The row's checks test the words and the --reply value
 * with the same parsers the run uses afterwards; the run then sends the frame through
 * runChipFrame. The bytes read go to standard output, the reason for a failure to standard error,
 * and the outcome's status is the exit status.
 */
#include "modes/command/command_mode.h"

#include <ostream>

#include "modes/command/chip_frame.h"
#include "modes/common/bus_text.h"
#include "receiver/commands.h"

namespace modes {
namespace {

// Only the error is kept, empty where the words are good; the run parses them again for the bytes.
std::string checkFrame(const QStringList& words) {
    return parseChipFrame(wordsOf(words)).error;
}

std::string checkReply(const QString& value) {
    if (parseReplyCount(value.toStdString())) return {};
    return "--reply takes how many bytes follow the status, 0 to " +
           std::to_string(receiver::si4735::kMaxReadAfterStatus) + ", not '" + value.toStdString() +
           "'";
}

int runCommandMode(ModeContext& c) {
    int replyBytes = 0;
    if (const QString n = c.options.value("reply"); !n.isEmpty()) {
        // Needs a value that checkReply has passed: for any other text the optional is empty and
        // must not be dereferenced.
        replyBytes = *parseReplyCount(n.toStdString());
    }
    const FrameOutcome outcome = runChipFrame(
        c.line, parseChipFrame(wordsOf(c.options.words)).bytes, replyBytes, busSetupOf(c));
    // Printed on ERR too, next to the message; empty where the port was refused or the chip did
    // not answer.
    if (!outcome.line.empty()) c.out << outcome.line << '\n';
    return reportOutcome(c, outcome);
}

}  // namespace

const ModeRow& commandMode() {
    namespace si = receiver::si4735;
    // The row keeps bare pointers into this string and replyHelp, so both are static and built
    // before it.
    static const std::string help =
        "No window: send one command frame HEX... to the chip at " + hexByte(si::kAddress) +
        " (write byte " + hexByte(si::kWriteAddress) +
        " implied; hex bytes, 0x optional), read its status until it is clear to send (" +
        secondsText(si::kClearToSendBoundMs) +
        " at most), then the status with the N reply bytes of --reply after it; the bytes are "
        "printed with the status bits by name (CTS ERR RSQINT RDSINT ASQINT STCINT). The chip "
        "is neither reset nor started. E.g. --command 10 --reply 8 (GET_REV). Exit status 0 "
        "taken, 1 ERR or no answer, 2 bad bytes or no port.";
    static const std::string replyHelp = "With --command: read N bytes after the status (0 to " +
                                         std::to_string(si::kMaxReadAfterStatus) + "; default 0).";
    static const ModeRow row{.option = "command",
                             .help = help.c_str(),
                             .positional = ModeRow::Positional::Words,
                             .run = runCommandMode,
                             .own = {{.name = "reply",
                                      .valueName = "N",
                                      .help = replyHelp.c_str(),
                                      .check = checkReply}},
                             .wordsAre = "the command's bytes in hex (e.g. 14 for GET_INT_STATUS)",
                             .checkWords = checkFrame};
    return row;
}

}  // namespace modes
