#include "modes/common/terminal.h"

#if defined(__unix__)
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace app {

bool isTerminal(std::FILE* stream) {
#if defined(__unix__)
    return ::isatty(fileno(stream)) != 0;
#else
    (void)stream;
    return false;
#endif
}

int terminalColumns() {
#if defined(__unix__)
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
    return 80;
}

}  // namespace app
