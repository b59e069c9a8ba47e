#pragma once

#include <vector>

#include "app/command_line.h"

namespace app {

// The simulated program's own options, what its board is built with: --board-fault, --mw-coil
// and --adapter, each checked against the board's own tables.
std::vector<ProgramOption> boardOptions();

}  // namespace app
