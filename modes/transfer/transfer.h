#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "line/i2c_transfer.h"
#include "line/line_interface.h"

namespace modes {

struct TransferSetup {
    std::optional<int> port;  // COMn; none: COM2, else COM1
    std::function<bool()> stopRequested = [] { return false; };
};

struct TransferOutcome {
    int status = 0;  // 0 every message went through, 1 a byte was not acknowledged (or the list
                     // was cut short), 2 no port
    std::vector<std::vector<int>> reads;  // what each read message that ran gave
    std::string message;                  // for standard error where the status is not 0
};

// Opens the port and sends the messages in order, each a transaction of its own (START ... STOP);
// the chip is neither reset nor started. The first byte nobody acknowledged ends the list. The
// port is let go at the end (TXD off, then closed).
TransferOutcome runTransfer(line::LineInterface& line,
                            const std::vector<line::I2cMessage>& messages,
                            const TransferSetup& setup);

}  // namespace modes
