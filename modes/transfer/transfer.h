#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "line/i2c_transfer.h"
#include "line/line_interface.h"
#include "modes/common/bus_port.h"

namespace modes {

// kDone: every message went through; kFailed: a byte was not acknowledged, or the list was cut
// short.
struct TransferOutcome : BusOutcome {
    std::vector<std::vector<int>> reads;  // what each read message that ran gave
};

// Opens the port and sends the messages in order, each a transaction of its own (START ... STOP);
// the chip is neither reset nor started. The first byte nobody acknowledged ends the list. The
// port is let go at the end (TXD off, then closed).
TransferOutcome runTransfer(line::LineInterface& line,
                            const std::vector<line::I2cMessage>& messages, const BusSetup& setup);

}  // namespace modes
