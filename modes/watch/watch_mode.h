#pragma once

#include "modes/common/mode.h"

namespace app {

// --watch as the programs run it: the live line on standard output (rewritten in place on a
// terminal, one line a reading elsewhere), every reading with its time in --csv, and with
// --chart a live window. Ctrl+C (or closing the chart) ends it: status 0; 1 when the device went
// away or the log could not be written; 2 without a port.
int runWatchMode(ModeContext& context);

}  // namespace app
