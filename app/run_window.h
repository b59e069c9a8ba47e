#pragma once

#include <string>

#include "line/line_interface.h"

namespace app {

// The bench's window on `line` until it is closed, by the user or by a signal. Gives the exit
// status: 0, or 1 when there is no display to show it on: then one line on standard error says
// what is missing and what to do, also for a display that is named but cannot be reached (which
// Qt would otherwise answer with an abort).
int runWindow(int& argc, char** argv, const std::string& program, line::LineInterface& line);

}  // namespace app
