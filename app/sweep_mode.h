#pragma once

#include <string>

#include "app/options.h"
#include "app/program.h"

namespace app {

// The band sweep as the programs run it: the table on standard output or --csv, a progress bar
// on standard error when that is a terminal, the picture with --png, and a summary line. Gives
// the exit status.
int runSweepMode(int& argc, char** argv, const std::string& program, const Options& options,
                 line::LineInterface& line, const Backend& backend);

}  // namespace app
