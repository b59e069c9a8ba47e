#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "line/line_interface.h"
#include "modes/common/bus_port.h"

namespace modes {

// The addresses a scan tries, as i2cdetect does: the 7-bit addresses not reserved.
inline constexpr int kScanFirst = 0x08;
inline constexpr int kScanLast = 0x77;

// kDone: something answered; kFailed: nothing did, or the scan was cut short.
struct ScanResult : BusOutcome {
    std::vector<int> answered;       // 7-bit addresses that acknowledged, in order
    int lastTried = kScanFirst - 1;  // the scan went up to here
    bool complete = false;           // every address was tried
};

// Opens the port, brings the chip out of reset as the FM start does (where the port refuses a
// break it says so through `notice` and scans the chip as it stands), then tries each address
// from 0x08 to 0x77: START, the address with the write bit, its acknowledge clock, STOP. The port
// is let go at the end (TXD off, then closed).
ScanResult runScan(line::LineInterface& line, const BusSetup& setup);

// i2cdetect's grid of the addresses tried up to `lastTried`: rows of 16, "--" for silence, the
// address in hex where something answered, blank where nothing was tried.
std::string scanGrid(const std::vector<int>& answered, int lastTried = kScanLast);
// The receiver's two addresses, one line each, and whether each answered.
std::string receiverAddressLines(const std::vector<int>& answered);

}  // namespace modes
