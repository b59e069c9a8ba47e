#pragma once

#include "modes/common/mode.h"

namespace modes {

// The bench's window, the program's mode when no other is asked for: shown until it is closed,
// by the user or by a signal. Status 0.
const ModeRow& windowMode();

}  // namespace modes
