#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/options.h"
#include "line/line_interface.h"

namespace app {

// What the two programs differ in: the line they run on, its clock, and what a port is.
struct Backend {
    line::LineInterface& line;
    std::function<std::int64_t()> nowNs;            // monotonic, ns: traces and timings
    std::function<std::string(int port)> deviceOf;  // "/dev/ttyUSB0" for COM2, say
};

// Runs what the command line asks for on `backend`: the window, or a mode that needs no
// display, with the trace recorder in between when --vcd asks for one. Gives the exit status.
int runProgram(int& argc, char** argv, const std::string& program, const Options& options,
               Backend& backend);

}  // namespace app
