#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "line/line_interface.h"
#include "modes/common/bus_port.h"
#include "receiver/bands.h"

namespace modes {

using receiver::Band;

// One GET_PROPERTY or SET_PROPERTY, as asked for on the command line.
struct PropertyStep {
    enum class Kind { Get, Set };
    Kind kind = Kind::Get;
    int number = 0;     // 0x0000..0xFFFF
    int value = 0;      // Set: 0..65535
    std::string error;  // empty, or one line saying what is wrong with the text it came from
};

// "0x4000" for a get, "0x4000=0x0030" for a set; numbers decimal or 0x hex.
PropertyStep parseGetProperty(const std::string& text);
PropertyStep parseSetProperty(const std::string& text);
struct PropertySetup : BusSetup {
    Band band = Band::Am;
    std::function<void(const std::string&)> onLine = [](const std::string&) {};     // each result
    std::function<void(const std::string&)> onRefusal = [](const std::string&) {};  // each ERR
};

// kDone: every step taken; kFailed: the chip refused one, did not answer, or the run was cut
// short. The message says what ended the run early.
using PropertyOutcome = BusOutcome;

// Opens the port, starts the receiver in the band (a power-up brings the chip's defaults back,
// so it is started once, before every step), then runs the steps in order, each waiting for CTS:
//   "set 0x4000 RX_VOLUME = 0x0030 (48)"   after a SET_PROPERTY the chip took,
//   "0x4000 RX_VOLUME = 0x0030 (48)"       the value a GET_PROPERTY read.
// A step the chip refuses (ERR) is told through onRefusal and the rest still run; a chip that
// does not answer ends the run. The port is let go at the end (TXD off, then closed).
PropertyOutcome runPropertySteps(line::LineInterface& line, const std::vector<PropertyStep>& steps,
                                 const PropertySetup& setup);

}  // namespace modes
