#pragma once

#include <string>
#include <vector>

#include "sim/sim_board.h"

namespace sim {

// Faults and states a real bench meets, by name, as the simulated board is built with them.
struct BoardFault {
    const char* name;
    void (*apply)(BoardConfig& config);
};

const std::vector<BoardFault>& boardFaults();
std::vector<std::string> boardFaultNames();
// Builds the named fault into `config`; false for a name the table does not have.
bool applyBoardFault(const std::string& name, BoardConfig& config);

}  // namespace sim
