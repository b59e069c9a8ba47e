#pragma once

namespace app {

bool stderrIsTerminal();
bool stdoutIsTerminal();
// Columns of the terminal on standard error; 80 where that is not known.
int terminalColumns();

}  // namespace app
