#pragma once

#include "modes/common/mode.h"

namespace app {

// The probe as the programs run it: its lines on standard output. Gives the exit status.
int runProbeMode(ModeContext& context);

}  // namespace app
