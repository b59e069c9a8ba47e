/*
 * Finds out whether a stream is a terminal and how wide it is, and lays out a progress line for
 * that width. progressLine draws nothing itself: it takes the columns as a number and returns text
 * without a line end.
 */
#include "modes/common/terminal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__unix__)
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace modes {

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

std::string progressLine(int done, int total, double elapsedSeconds, int columns) {
    constexpr int kWidth = 30;
    // Nothing is known until one channel is done, and the zero avoids dividing by it. 10 of 40
    // done in 5 s leaves 30 at 0.5 s, 15 s.
    const double left = done > 0 ? elapsedSeconds / done * (total - done) : 0;
    const int seconds = static_cast<int>(std::lround(left));
    char count[48];
    std::snprintf(count, sizeof count, "%5d/%d channels", done, total);
    char time[48];
    std::snprintf(time, sizeof time, "%d:%02d left", seconds / 60, seconds % 60);
    const int fixed = static_cast<int>(std::strlen(count) + std::strlen(time)) + 4;  // " [] "
    int width = kWidth;
    // "   12/200 channels" and "1:34 left" make fixed 31, so 50 columns leave a bar of 18.
    if (columns > 0) width = std::min(kWidth, columns - 1 - fixed);
    if (width < 3) {
        std::string bare = std::string(count) + " " + time;
        if (columns > 0 && static_cast<int>(bare.size()) > columns - 1)
            bare.resize(static_cast<std::size_t>(std::max(0, columns - 1)));
        return bare;
    }
    const int filled = total > 0 ? done * width / total : width;
    std::string line = count;
    line += " [";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(width - filled), ' ');
    line += "] ";
    line += time;
    return line;
}

}  // namespace modes
