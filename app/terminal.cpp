/*
 * Asks the system about the standard streams on Unix, and elsewhere answers no terminal and 80
 * columns.
 */
#include "app/terminal.h"

#if defined(__unix__)
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace app {

bool stderrIsTerminal() {
#if defined(__unix__)
    return ::isatty(STDERR_FILENO) != 0;
#else
    return false;
#endif
}

bool stdoutIsTerminal() {
#if defined(__unix__)
    return ::isatty(STDOUT_FILENO) != 0;
#else
    return false;
#endif
}

int terminalColumns() {
#if defined(__unix__)
    winsize size{};
    // The call can succeed and still report zero columns, which also falls through to 80.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
    return 80;
}

}  // namespace app
