/*
 * Tries each scannable I2C address on the receiver's bus and renders the result as text. runScan
 * opens the port, resets the chip if the adapter can, and probes upwards, recording the answers
 * and the last address tried. scanGrid needs both of these to tell silence from an address never
 * reached, while receiverAddressLines looks only at the answers. An early end leaves a message in
 * the result, and that message is what marks the scan as incomplete.
 */
#include "modes/scan/scan.h"

#include <algorithm>
#include <cstdio>

#include "line/i2c_transfer.h"
#include "modes/common/bus_text.h"
#include "receiver/commands.h"

namespace modes {
namespace {

namespace si = receiver::si4735;

bool contains(const std::vector<int>& addresses, int address) {
    return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

}  // namespace

ScanResult runScan(line::LineInterface& line, const BusSetup& setup) {
    ScanResult result;
    BusPort bus = openBusPort(line, setup);
    if (bus.refuses(result)) return result;
    receiver::Receiver& rx = bus.session.receiver();
    // A failed reset is only reported, not fatal: the chip may already be out of reset and other
    // devices can still answer.
    if (!receiver::BandStartup(rx, [](int) {}).resetChip()) {
        setup.notice(
            "this adapter refuses a break, so TXD cannot reset the chip: it is scanned as it "
            "stands");
    }
    const auto wentAway = [&] { return bus.wentAway(result, " during the scan"); };
    // The port is tested before each address and again after the probe, so an answer read as the
    // port vanished is not recorded.
    for (int address = kScanFirst; address <= kScanLast && !wentAway(); ++address) {
        if (setup.stopRequested()) {
            result.message = "stopped at " + hexByte(address);
            break;
        }
        const bool answered = line::addressAnswers(rx.bus(), address);
        if (wentAway()) break;  // what it read was no bus
        if (answered) result.answered.push_back(address);
        // Set only after the probe has counted. A stop before 0x20 leaves 0x1f here, and the grid
        // ends there.
        result.lastTried = address;
    }
    // Must come before the message below is set: a full scan that found nothing is complete and
    // still has a message, yet its status is kFailed.
    result.complete = result.message.empty();
    if (result.complete && result.answered.empty()) {
        result.message =
            "nothing answered on the bus: the board's supply, the SCL and SDA wires and their "
            "pull-ups (see --probe)";
    }
    result.status = result.complete && !result.answered.empty() ? kDone : kFailed;
    return result;
}

std::string scanGrid(const std::vector<int>& answered, int lastTried) {
    std::string grid = "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n";
    for (int row = 0; row < 0x80; row += 16) {
        char head[16];
        std::snprintf(head, sizeof head, "%02x:", row);
        std::string line = head;
        for (int address = row; address < row + 16; ++address) {
            // Addresses below 0x08 or past lastTried stay blank, so a cut-short scan does not show
            // them as silent.
            if (address < kScanFirst || address > lastTried) {
                line += "   ";
            } else if (contains(answered, address)) {
                char cell[16];
                std::snprintf(cell, sizeof cell, " %02x", address);
                line += cell;
            } else {
                line += " --";
            }
        }
        // Drops the blanks at the end of a row, such as those for 0x78 to 0x7f. The row's head
        // ends in a colon, so a row with nothing tried keeps its head.
        line.erase(line.find_last_not_of(' ') + 1);
        grid += line + '\n';
    }
    return grid;
}

std::string receiverAddressLines(const std::vector<int>& answered) {
    const bool low = contains(answered, si::kAddress);
    const bool high = contains(answered, si::kSenHighAddress);
    std::string text = hexByte(si::kAddress) +
                       " the receiver with SEN low (the bench's): " + (low ? "answers" : "silent") +
                       '\n';
    text += hexByte(si::kSenHighAddress) +
            " the receiver with SEN high: " + (high ? "answers" : "silent") + '\n';
    // The advice is given only when the high address answers alone; with both answering, something
    // is already at the low one.
    if (high && !low) {
        text += "The receiver is strapped at its other address: tie SEN to ground for " +
                hexByte(si::kAddress) + ".\n";
    }
    return text;
}

}  // namespace modes
