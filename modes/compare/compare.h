#pragma once

#include <optional>
#include <string>
#include <vector>

#include "modes/sweep/sweep_table.h"

namespace modes {

// The sweep tables to draw into one picture: each read (modes/sweep/sweep_table), all of one
// band. Nothing, with `error` saying what is wrong in one line, for a file that is no table or
// of another band than the first.
std::optional<std::vector<SweepTable>> readComparedTables(const std::vector<std::string>& paths,
                                                          std::string& error);

const char* bandName(Band band);

}  // namespace modes
