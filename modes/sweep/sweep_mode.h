#pragma once

#include "modes/common/mode.h"

namespace app {

// The band sweep as the programs run it: the table on standard output or --csv, a progress bar
// on standard error when that is a terminal, the picture with --png, and a summary line. Results
// that cannot be written stop the sweep as Ctrl+C does; an earlier --csv or --png is replaced
// only once a channel is measured. Gives the exit status.
int runSweepMode(ModeContext& context);

}  // namespace app
