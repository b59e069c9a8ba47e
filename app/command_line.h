#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "modes/sweep/sweep.h"
#include "modes/watch/watch.h"

namespace app {

// The two programs: the bench on a real serial port, and on the simulated board.
enum class Program { RealPort, Simulated };

// What a program is: which of the two, and, for the simulated one, the faults its board can be
// built with (the board's own table names them).
struct ProgramInfo {
    Program kind = Program::RealPort;
    std::vector<std::string> boardFaults;
    std::vector<std::string> adapters;  // the serial adapters its board can sit behind
};

// What the program is to do: show the window, or run a mode beside it (see the mode table).
enum class Mode { Window, Probe, Sweep, ListPorts, Watch, Compare };

struct Options {
    Mode mode = Mode::Window;
    std::optional<int> probePort;  // --probe COMn
    QString vcdPath;               // --vcd: trace of the lines
    QString logPath;               // --log: one line per frame; "-" is standard error
    SweepPlan sweep;               // --sweep
    QString csvPath;               // --csv: the sweep's table; empty: standard output
    QString pngPath;               // --png: the sweep's or the comparison's picture
    WatchPlan watch;               // --watch
    bool chart = false;            // --chart: the watch in a live window
    QStringList compareFiles;      // --compare: sweep tables
    QStringList portAssignments;   // --port texts, "COM2=/dev/ttyUSB0" or "COM2=default"
    QString boardFault;            // --board-fault (simulated only)
    QString adapter;               // --adapter (simulated only); empty: a built-in UART
    double mwCoilUh = 0;           // --mw-coil (simulated only); 0: the board's own
};

// What the command line asks for: go on with `options`, or stop at once with `exitStatus` after
// `text` is printed (help and version on standard output with 0, a bad argument on standard
// error with 2, followed by where to find help).
struct CommandLine {
    std::optional<int> exitStatus;
    std::string text;
    Options options;
};

// Reads the arguments (program name first). Needs no application object, so that help and
// argument errors work without a display.
CommandLine parseCommandLine(const ProgramInfo& program, const QStringList& arguments);

QStringList argumentsOf(int argc, char** argv);

// Prints the text of a command line that stops, where it belongs, and gives its exit status.
int stopWith(const CommandLine& commandLine);

}  // namespace app
