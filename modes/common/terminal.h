#pragma once

#include <cstdio>
#include <string>

namespace modes {

// Whether `stream` (stdout, stderr) goes to a terminal.
bool isTerminal(std::FILE* stream);
// Columns of the terminal on standard error; 80 where that is not known.
int terminalColumns();

// The progress line for a terminal: channels done, a bar, and the time left. With `columns`, the
// terminal's width, the line fits into one less than that (a line that filled the last column
// would wrap on some terminals): the bar shrinks, and goes where even that is too wide.
std::string progressLine(int done, int total, double elapsedSeconds, int columns = 0);

}  // namespace modes
