#include "modes/command/command_mode.h"

#include <ostream>

#include "modes/command/chip_frame.h"

namespace modes {
namespace {

std::string checkFrame(const QStringList& words) {
    return parseChipFrame(wordsOf(words)).error;
}

std::string checkReply(const QString& value) {
    if (parseReplyCount(value.toStdString())) return {};
    return "--reply takes how many bytes follow the status, 0 to 15, not '" + value.toStdString() +
           "'";
}

int runCommandMode(ModeContext& c) {
    FrameSetup setup;
    setup.port = c.options.port;
    if (const QString n = c.options.value("reply"); !n.isEmpty()) {
        setup.replyBytes = *parseReplyCount(n.toStdString());
    }
    const FrameOutcome outcome =
        runChipFrame(c.line, parseChipFrame(wordsOf(c.options.words)).bytes, setup);
    if (!outcome.line.empty()) c.out << outcome.line << '\n' << std::flush;
    if (!outcome.message.empty()) c.err << c.program << ": " << outcome.message << '\n';
    return outcome.status;
}

}  // namespace

const ModeRow& commandMode() {
    static const ModeRow row{
        .option = "command",
        .valueName = nullptr,
        .help =
            "No window: send one command frame HEX... to the chip (write address 0x22 implied; "
            "hex bytes, 0x optional), read its status until it is clear to send (1 s at most), "
            "then the status with the N reply bytes of --reply after it; the bytes are printed "
            "with the status bits by name (CTS ERR RSQINT RDSINT ASQINT STCINT). The chip is "
            "neither reset nor started. E.g. --command 10 --reply 8 (GET_REV). Exit status 0 "
            "taken, 1 ERR or no answer, 2 bad bytes or no port.",
        .toolkit = portWatch,
        .saysOpenFailures = false,
        .positional = ModeRow::Positional::Words,
        .companions = {},
        .check = noValue,
        .run = runCommandMode,
        .own = {{.name = "reply",
                 .valueName = "N",
                 .help = "With --command: read N bytes after the status (0 to 15; default 0).",
                 .check = checkReply}},
        .wordsAre = "the command's bytes in hex (e.g. 14 for GET_INT_STATUS)",
        .checkWords = checkFrame};
    return row;
}

}  // namespace modes
