/*
 * Runs the transfer option: parses the words into messages, sends them, prints the bytes of each
 * read and turns the outcome into the exit status. The words are parsed twice, in checkMessages
 * for the error text alone and in runTransferMode for the messages alone, so the check has to come
 * first.
 */
#include "modes/transfer/transfer_mode.h"

#include <ostream>

#include "modes/common/bus_text.h"
#include "modes/transfer/transfer.h"
#include "modes/transfer/transfer_messages.h"

namespace modes {
namespace {

std::string checkMessages(const QStringList& words) {
    return parseMessages(wordsOf(words)).error;
}

int runTransferMode(ModeContext& c) {
    const MessageList list = parseMessages(wordsOf(c.options.words));
    const TransferOutcome outcome = runTransfer(c.line, list.messages, busSetupOf(c));
    // Printed before the outcome is looked at, so the reads that ran are shown even when a later
    // message failed.
    for (const std::vector<int>& read : outcome.reads) c.out << bytesLine(read) << '\n';
    return reportOutcome(c, outcome);
}

}  // namespace

const ModeRow& transferMode() {
    // Built once, on the first call; the reference given out stays good until the program ends.
    static const ModeRow row{
        .option = "transfer",
        .help =
            "No window: send MSG... in i2ctransfer's syntax: w<N>@<addr> and N bytes writes, "
            "r<N>@<addr> reads N bytes (the last one NAKed); @<addr> may be left out after the "
            "first; numbers decimal or 0x hex, a last byte with =, + or - fills the message up. "
            "Unlike i2ctransfer each message is a transaction of its own (START ... STOP), as "
            "the receiver expects between a command and its reply. Each read is printed on a "
            "line of its own (0x80 0x01 ...). E.g. --transfer w1@0x11 0x14 r1. Exit status 0 "
            "all went through, 1 a byte was not acknowledged, 2 bad messages or no port.",
        .positional = ModeRow::Positional::Words,
        .run = runTransferMode,
        .wordsAre = "the messages to send (w<N>@<addr> <byte>..., r<N>@<addr>)",
        .checkWords = checkMessages};
    return row;
}

}  // namespace modes
