#pragma once

#include "modes/common/mode.h"

namespace modes {

// --command HEX... [--reply N] [COMn]: one command frame to the chip and its reply.
const ModeRow& commandMode();

}  // namespace modes
