#pragma once

#include "modes/common/mode.h"

namespace modes {

// --scan [COMn]: the addresses that answer on the bus, as i2cdetect draws them.
const ModeRow& scanMode();

}  // namespace modes
