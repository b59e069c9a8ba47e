#pragma once

#include "modes/common/mode.h"

namespace modes {

// --sweep BAND:FROM-TO:STEP [--csv FILE] [--png FILE]: the table on standard output or in the
// file, progress on standard error, the picture where asked for.
const ModeRow& sweepMode();

}  // namespace modes
