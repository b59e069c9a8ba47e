#pragma once

#include <QCoreApplication>
#include <memory>
#include <string>

#include "modes/common/mode.h"

namespace modes {

// Starts what `toolkit` asks for (nothing for None). For a Window: with the program's name, its
// menu entry (`desktopId`) and icon, or ends the program with one line on standard error when
// the display named cannot be reached. Numbers are read and written with "." whatever the user's
// locale says (the toolkit takes the locale from the environment).
std::unique_ptr<QCoreApplication> startToolkit(Toolkit toolkit, int& argc, char** argv,
                                               const std::string& program,
                                               const std::string& desktopId);

// Whether a display is named for a window to show on.
bool displayNamed();
// The line that says there is none, and what to do.
std::string noDisplayNamedLine(const std::string& program);

}  // namespace modes
