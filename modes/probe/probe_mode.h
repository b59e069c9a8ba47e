#pragma once

#include "modes/common/mode.h"

namespace modes {

// --probe [COMn]: the probe's lines on standard output.
const ModeRow& probeMode();

}  // namespace modes
