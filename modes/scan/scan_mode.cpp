/*
 * Runs a bus scan as a command-line mode and prints its grid, and for a full scan the receiver's
 * two addresses as well. reportOutcome turns the scan's outcome into the exit status.
 */
#include "modes/scan/scan_mode.h"

#include <ostream>

#include "modes/common/bus_text.h"
#include "modes/scan/scan.h"
#include "receiver/commands.h"

namespace modes {
namespace {

int runScanMode(ModeContext& c) {
    const ScanResult result = runScan(c.line, busSetupOf(c));
    // lastTried starts one below kScanFirst, so a port that did not open, or a stop before the
    // first probe, prints no empty grid.
    if (result.lastTried >= kScanFirst) {
        // A scan cut short still shows what answered up to there.
        c.out << scanGrid(result.answered, result.lastTried);
        // After a partial scan an address not reached would be called silent here, so these lines
        // wait for a complete one.
        if (result.complete) c.out << receiverAddressLines(result.answered);
    }
    return reportOutcome(c, result);
}

}  // namespace

const ModeRow& scanMode() {
    // The row below keeps only a pointer into this string, so it must be static and built before
    // the row.
    static const std::string help =
        "No window: bring the chip out of reset, then try every address from " +
        hexByte(kScanFirst) + " to " + hexByte(kScanLast) +
        " (START, the address with write, its acknowledge, STOP) and draw the grid of those that "
        "answer as i2cdetect does, the receiver's two addresses (" +
        hexByte(receiver::si4735::kAddress) + " with SEN low, " +
        hexByte(receiver::si4735::kSenHighAddress) +
        " with SEN high) named under it. Exit status 0 something answered, 1 nothing did, 2 no "
        "port.";
    static const ModeRow row{
        .option = "scan", .help = help.c_str(), .toolkit = portWatch, .run = runScanMode};
    return row;
}

}  // namespace modes
