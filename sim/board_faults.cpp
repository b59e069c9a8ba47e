/*
 * Turns a fault's name into changes to a BoardConfig, made before a board is built from it. One
 * table pairs each name with a function that sets the fields concerned, and both the name list and
 * the lookup walk it, so a new row is enough to add a fault.
 */
#include "sim/board_faults.h"

namespace sim {

const std::vector<BoardFault>& boardFaults() {
    static const std::vector<BoardFault> table{
        {"no-chip", [](BoardConfig& c) { c.chipFitted = false; }},
        {"cts-not-wired", [](BoardConfig& c) { c.cts = CtsWiring::NotWired; }},
        {"cts-stuck-on", [](BoardConfig& c) { c.cts = CtsWiring::StuckOn; }},
        {"reset-held", [](BoardConfig& c) { c.resetHeld = true; }},
        {"sen-high", [](BoardConfig& c) { c.senHigh = true; }},
        {"left-powered-up", [](BoardConfig& c) { c.chipLeftIn = ChipModel::State::Am; }},
        {"slow-edges", [](BoardConfig& c) { c.edges = kSlowEdges; }},
        {"interrupted-read",
         [](BoardConfig& c) {
             c.chipLeftIn = ChipModel::State::Am;
             c.interruptedRead = true;
         }},
    };
    return table;
}

std::vector<std::string> boardFaultNames() {
    std::vector<std::string> names;
    for (const BoardFault& f : boardFaults()) names.emplace_back(f.name);
    return names;
}

// Faults add up when applied to one config in turn; where two set the same field, as the two CTS
// faults do, the later one wins. An unknown name leaves the config untouched.
bool applyBoardFault(const std::string& name, BoardConfig& config) {
    for (const BoardFault& f : boardFaults()) {
        if (name == f.name) {
            f.apply(config);
            return true;
        }
    }
    return false;
}

}  // namespace sim
