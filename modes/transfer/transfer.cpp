#include "modes/transfer/transfer.h"

#include <cstdio>

#include "modes/common/bus_port.h"
#include "modes/transfer/transfer_messages.h"

namespace modes {
namespace {

std::string notAcknowledged(const line::I2cMessage& m, int index, int byte) {
    const std::string which =
        "message " + std::to_string(index + 1) + " (" + messageText(m) + "): ";
    char address[16];
    std::snprintf(address, sizeof address, "0x%02x", m.address);
    if (byte < 0) {
        return which + "the address " + address +
               " was not acknowledged: nothing answers there now (--scan shows what does)";
    }
    char value[16];
    std::snprintf(value, sizeof value, "0x%02x", m.bytes[static_cast<std::size_t>(byte)]);
    return which + "byte " + std::to_string(byte + 1) + " (" + value +
           ") was not acknowledged: the device refused it";
}

}  // namespace

TransferOutcome runTransfer(line::LineInterface& line,
                            const std::vector<line::I2cMessage>& messages,
                            const TransferSetup& setup) {
    TransferOutcome outcome;
    BusPort bus = openBusPort(line, setup.port);
    if (bus.refuses(outcome)) return outcome;
    bool wentAway = false;
    const auto stop = [&] {
        wentAway = !line.isOpen();
        return wentAway || setup.stopRequested();
    };
    const line::TransferResult r = line::transfer(bus.session.receiver().bus(), messages, stop);
    outcome.reads = r.reads;
    if (!line.isOpen()) {
        // What it read was no bus: nothing of it is shown.
        outcome.reads.clear();
        wentAway = true;
    }
    if (wentAway) {
        outcome.message = bus.wentAwayLine(" during the transfer");
    } else if (r.stopped) {
        outcome.message = "stopped; the message in hand ended with its STOP";
    } else if (r.failedMessage >= 0) {
        const auto i = static_cast<std::size_t>(r.failedMessage);
        outcome.message = notAcknowledged(messages[i], r.failedMessage, r.failedByte);
    }
    outcome.status = r.complete && !wentAway ? 0 : 1;
    return outcome;
}

}  // namespace modes
