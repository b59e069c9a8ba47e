#pragma once

#include <string>

#include "app/command_line.h"
#include "modes/common/mode.h"

namespace app {

// Runs the mode the command line asks for on `backend`: the toolkit its row asks for, the trace
// recorder (--vcd) and the frame log (--log) in between where asked for, and each port that
// fails to open said on standard error with its reason. Gives the exit status.
int runProgram(int& argc, char** argv, const std::string& program, const CommandLine& commandLine,
               const modes::Backend& backend);

}  // namespace app
