#pragma once

#include <cstdio>

namespace app {

// Whether `stream` (stdout, stderr) goes to a terminal.
bool isTerminal(std::FILE* stream);
// Columns of the terminal on standard error; 80 where that is not known.
int terminalColumns();

}  // namespace app
