#pragma once

#include <vector>

#include "modes/common/mode.h"

namespace app {

// Every mode, one row each (modes/<mode>/<mode>_mode.h), the window first: it runs when no other
// is asked for. The options are listed in --help in this order.
const std::vector<const modes::ModeRow*>& modeTable();

}  // namespace app
