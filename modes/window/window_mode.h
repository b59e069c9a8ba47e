#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "modes/common/mode.h"
#include "line/line_interface.h"

namespace app {

// The bench's window on `line` until it is closed, by the user or by a signal. Gives the exit
// status: 0, or 1 when there is no display to show it on: then one line on standard error says
// what is missing and what to do, also for a display that is named but cannot be reached (which
// Qt would otherwise answer with an abort).
// `desktopId` names the menu entry (and so the icon) the window belongs to.
int runWindow(int& argc, char** argv, const std::string& program, line::LineInterface& line,
              const std::string& desktopId);

// Starts the toolkit for a window of the program (its name, menu entry and icon), or ends the
// program with one line on standard error when the display named cannot be reached.
std::unique_ptr<QApplication> startWindowToolkit(int& argc, char** argv, const std::string& program,
                                                 const std::string& desktopId);

// Whether a display is named for a window to show on.
bool displayNamed();
// The line that says there is none, and what to do.
std::string noDisplayNamedLine(const std::string& program);

// The window as a mode of the mode table.
int runWindowMode(ModeContext& context);

}  // namespace app
