#pragma once

#include "modes/common/mode.h"

namespace modes {

// --watch BAND:FREQ [--csv FILE] [--chart]: the live line on standard output (or the chart
// window), every reading in the log where asked for; Ctrl+C ends it.
const ModeRow& watchMode();

}  // namespace modes
