#include "modes/common/termination.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <csignal>

#include "window/message_box.h"

#if defined(__unix__)
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace modes {
namespace {

volatile std::sig_atomic_t arrived = 0;
bool installed = false;

#if defined(__unix__)
// Written by the handler, read by the event loop: the only thing a handler may safely do.
int wakePipe[2] = {-1, -1};

void onSignal(int) {
    arrived = 1;
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(wakePipe[1], &byte, 1);
}
#else
void onSignal(int) {
    arrived = 1;
}
#endif

}  // namespace

void Termination::install() {
    if (installed) return;
    installed = true;
#if defined(__unix__)
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, wakePipe) == 0) {
        for (int fd : wakePipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);  // a burst of signals must not block
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // a wait or line call in progress goes on to its end
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
    // A reader that went away (a sweep piped into head) is a failed write to see and stop for,
    // not a death in the middle of a frame with the port's lock left behind.
    std::signal(SIGPIPE, SIG_IGN);
#else
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
#endif
}

bool Termination::requested() {
    return arrived != 0;
}

void Termination::closeWindowOnSignal(QWidget& window) {
    install();
#if defined(__unix__)
    if (wakePipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char bytes[16];
        [[maybe_unused]] const auto n = ::read(wakePipe[0], bytes, sizeof bytes);
        // A message box waiting for its OK (a port that did not open) goes first, so that the
        // handler it holds up can end.
        window::endMessages();
        window.close();
    });
#else
    // Windows runs a console's Ctrl+C handler on a thread of its own, which may only set the
    // flag; the window looks at it five times a second.
    auto* watch = new QTimer(&window);
    QObject::connect(watch, &QTimer::timeout, &window, [&window, watch] {
        if (!requested()) return;
        watch->stop();
        window::endMessages();
        window.close();
    });
    watch->start(200);
#endif
}

}  // namespace modes
