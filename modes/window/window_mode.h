#pragma once

#include "modes/common/mode.h"
#include "modes/common/port_settings.h"

namespace window {
class RdsLine;
}

namespace modes {

// The window's "RDS" box at the start: ticked where the command line asks (--rds-line) or the
// user left it ticked last time (`settings`, where there are any); the user's ticks remembered
// from then on.
void setUpRdsLine(window::RdsLine& line, const Options& options, PortSettings* settings);

// The bench's window, the program's mode when no other is asked for: shown until it is closed,
// by the user or by a signal. Status 0.
const ModeRow& windowMode();

}  // namespace modes
