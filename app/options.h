#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "app/sweep.h"
#include "line/serial_line.h"

namespace app {

// The two programs: the bench on a real serial port, and on the simulated board.
enum class Program { RealPort, Simulated };

// What the program is to do: show the window, or run a mode beside it that needs no display.
enum class Mode { Window, Probe, Sweep };

// Faults the simulated board can be built with, as a real bench meets them.
enum class BoardFault { None, NoChip, CtsNotWired, CtsStuckOn, ResetHeld };

struct Options {
    Mode mode = Mode::Window;
    std::optional<int> probePort;  // --probe COMn
    QString vcdPath;               // --vcd: trace of the lines
    SweepPlan sweep;               // --sweep
    QString csvPath;               // --csv: the sweep's table; empty: standard output
    QString pngPath;               // --png: the sweep's picture
    line::SerialLine::PortMap ports = line::SerialLine::defaultPortMap();  // real port only
    BoardFault fault = BoardFault::None;                                   // simulated only
};

// What the command line asks for: go on with `options`, or stop at once with `exitStatus` after
// `text` is printed (help on standard output with 0, a bad argument on standard error with 2).
struct CommandLine {
    std::optional<int> exitStatus;
    std::string text;
    Options options;
};

// Reads the arguments (program name first). Needs no application object, so that help and
// argument errors work without a display.
CommandLine parseCommandLine(Program program, const QStringList& arguments);

QStringList argumentsOf(int argc, char** argv);

// Prints the text of a command line that stops, where it belongs, and gives its exit status.
int stopWith(const CommandLine& commandLine);

}  // namespace app
