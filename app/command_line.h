#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "modes/common/mode.h"
#include "modes/common/options.h"

namespace app {

// The two programs: the bench on a real serial port, and on the simulated board.
enum class Program { RealPort, Simulated };

// An option that one program has for itself (the simulated board's), handed to the parser by
// that program: its value lands in Options::values under its name once `check` finds nothing
// wrong with it.
struct ProgramOption {
    const char* name;
    const char* valueName;
    QString help;
    std::function<std::string(const QString& value)> check;
};

struct ProgramInfo {
    Program kind = Program::RealPort;
    std::vector<ProgramOption> own;
};

// What the command line asks for: a mode (the window unless another is named) and its options,
// or to stop at once with `exitStatus` after `text` is printed (help and version on standard
// output with 0, a bad argument on standard error with 2, followed by where to find help).
struct CommandLine {
    std::optional<int> exitStatus;
    std::string text;
    const modes::ModeRow* mode = nullptr;
    modes::Options options;
};

// Reads the arguments (program name first). Needs no application object, so that help and
// argument errors work without a display.
CommandLine parseCommandLine(const ProgramInfo& program, const QStringList& arguments);

QStringList argumentsOf(int argc, char** argv);

// Prints the text of a command line that stops, where it belongs, and gives its exit status.
int stopWith(const CommandLine& commandLine);

}  // namespace app
