#pragma once

#include "modes/common/mode.h"

namespace modes {

// --list-ports: the backend's listing on standard output. Status 0.
const ModeRow& listPortsMode();

}  // namespace modes
