#include "line/ftdi_driver.h"

#include "os/precise_wait.h"

namespace line {

const FtdiChipType* ftdiChipOf(int usbProduct, int bcdDevice) {
    for (const FtdiChipType& c : kFtdiChips) {
        if (c.usbProduct == usbProduct && (c.bcdDevice == 0 || c.bcdDevice == bcdDevice)) return &c;
    }
    // An FT2232 of another revision: the D's smaller buffers are the safe guess. Not so 0x6001
    // beside the FT232R: the FT232AM and BM have no synchronous bit-bang.
    for (const FtdiChipType& c : kFtdiChips) {
        if (c.usbProduct == usbProduct && usbProduct == 0x6010) return &c;
    }
    return nullptr;
}

const FtdiChipType* ftdiChipNamed(std::string_view name) {
    for (const FtdiChipType& c : kFtdiChips) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

std::int64_t FtdiDriver::nowNs() const {
    return os::monotonicNs();
}

void FtdiDriver::wait(double ms) {
    os::preciseDelay(ms);
}

}  // namespace line
