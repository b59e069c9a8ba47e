#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "line/line_interface.h"

namespace app {

// The bench's window on `line` until it is closed, by the user or by a signal. Gives the exit
// status: 0, or 1 when there is no display to show it on.
int runWindow(int& argc, char** argv, const std::string& program, line::LineInterface& line);

// Starts the toolkit for the window. Where there is no display to show it on, prints one line
// (what is missing, what to do) to standard error and gives nothing; the caller exits with 1.
// That covers no display named at all and one that is named but cannot be reached, which Qt
// would otherwise answer with an abort.
std::unique_ptr<QApplication> startWindowToolkit(int& argc, char** argv,
                                                 const std::string& program);

// The line printed when no display is there, for `program`.
std::string noDisplayLine(const std::string& program, const std::string& why);

}  // namespace app
