#pragma once

class QWidget;

namespace modes {

// SIGINT, SIGTERM and SIGHUP (Ctrl+C, a kill, a closed terminal) turned into something the
// program can act on at a safe moment: a flag for loops that stop at a boundary of their own,
// and, for the window, a close of the window through its event loop. Either way the port is let
// go as a window close does it: TXD off, then the port closed. A broken pipe (SIGPIPE) is ignored:
// the write that meets it fails, and the program stops for that instead.
class Termination {
  public:
    // Installs the handlers; later calls do nothing.
    static void install();
    // True once one of the signals has arrived.
    static bool requested();
    // Closes `window` through its event loop when a signal arrives (installs the handlers).
    static void closeWindowOnSignal(QWidget& window);
};

}  // namespace modes
