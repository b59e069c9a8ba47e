/*
 * Runs a list of I2C messages on a freshly opened port and puts the result into a status, the
 * bytes read and one line of text. A port that is refused ends it before anything is sent, and a
 * port lost on the way leaves no reads in the outcome.
 */
#include "modes/transfer/transfer.h"

#include "modes/common/bus_text.h"
#include "modes/transfer/transfer_messages.h"

namespace modes {
namespace {

// Index and byte count from 0 and are shown from 1: index 0 with byte 2 reads "message 1" and
// "byte 3". A negative byte stands for the address.
std::string notAcknowledged(const line::I2cMessage& m, int index, int byte) {
    const std::string which =
        "message " + std::to_string(index + 1) + " (" + messageText(m) + "): ";
    if (byte < 0) {
        return which + "the address " + hexByte(m.address) +
               " was not acknowledged: nothing answers there now (--scan shows what does)";
    }
    return which + "byte " + std::to_string(byte + 1) + " (" +
           hexByte(m.bytes[static_cast<std::size_t>(byte)]) +
           ") was not acknowledged: the device refused it";
}

}  // namespace

TransferOutcome runTransfer(line::LineInterface& line,
                            const std::vector<line::I2cMessage>& messages, const BusSetup& setup) {
    TransferOutcome outcome;
    BusPort bus = openBusPort(line, setup);
    if (bus.refuses(outcome)) return outcome;
    const auto stop = [&] { return !line.isOpen() || setup.stopRequested(); };
    const line::TransferResult r = line::transfer(bus.session.receiver().bus(), messages, stop);
    // What it read where the device went away was no bus: nothing of it is shown.
    if (bus.wentAway(outcome, " during the transfer")) return outcome;
    // Kept for a stopped or refused transfer too, not just a complete one.
    outcome.reads = r.reads;
    if (r.stopped) {
        outcome.message = "stopped; the message in hand ended with its STOP";
    } else if (r.failedMessage >= 0) {
        const auto i = static_cast<std::size_t>(r.failedMessage);
        outcome.message = notAcknowledged(messages[i], r.failedMessage, r.failedByte);
    }
    outcome.status = r.complete ? kDone : kFailed;
    return outcome;
}

}  // namespace modes
