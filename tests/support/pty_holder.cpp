// Opens a pseudo-terminal, prints its slave side's path, and holds it until standard input
// closes: a serial device for scripts that play a board behind it (the fake UART, Wine's COM
// links).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

int main() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
    std::printf("%s\n", ptsname(master));
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    ::close(master);
    return 0;
}
