#pragma once

#include "modes/common/mode.h"

namespace modes {

// --transfer MSG... [COMn]: i2ctransfer's messages on the bench's bus, the reads printed.
const ModeRow& transferMode();

}  // namespace modes
