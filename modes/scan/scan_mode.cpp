#include "modes/scan/scan_mode.h"

#include <ostream>

#include "modes/scan/scan.h"

namespace modes {
namespace {

int runScanMode(ModeContext& c) {
    ScanSetup setup;
    setup.port = c.options.port;
    setup.stopRequested = c.stopRequested;
    setup.notice = [&c](const std::string& text) {
        c.err << c.program << ": " << text << '\n' << std::flush;
    };
    const ScanResult result = runScan(c.line, setup);
    if (result.lastTried >= kScanFirst) {
        // A scan cut short still shows what answered up to there.
        c.out << scanGrid(result.answered, result.lastTried);
        if (result.complete) c.out << receiverAddressLines(result.answered);
        c.out << std::flush;
    }
    if (!result.message.empty()) c.err << c.program << ": " << result.message << '\n';
    return result.status;
}

}  // namespace

const ModeRow& scanMode() {
    static const ModeRow row{
        .option = "scan",
        .valueName = nullptr,
        .help =
            "No window: bring the chip out of reset, then try every address from 0x08 to 0x77 "
            "(START, the address with write, its acknowledge, STOP) and draw the grid of those "
            "that answer as i2cdetect does, the receiver's two addresses (0x11 with SEN low, "
            "0x63 with SEN high) named under it. Exit status 0 something answered, 1 nothing "
            "did, 2 no port.",
        .toolkit = portWatch,
        .saysOpenFailures = false,
        .positional = ModeRow::Positional::Port,
        .companions = {},
        .check = noValue,
        .run = runScanMode};
    return row;
}

}  // namespace modes
