#pragma once

#include "modes/common/mode.h"

namespace modes {

// --compare FILE... --png FILE. Status 0, 1 when the picture cannot be written, 2 for files that
// are no sweep tables or of different bands.
const ModeRow& compareMode();

}  // namespace modes
