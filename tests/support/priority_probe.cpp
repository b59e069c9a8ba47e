// Asks for the bus's priority as the programs do (through RealtimeKit where the account has no
// right of its own), says what it got and how /proc sees the thread, lets it go, and says that
// again: for the test that runs it as an ordinary user. With --spin it runs without blocking
// until the real-time watchdog puts it back to normal (RLIMIT_RTTIME's soft limit), and says how
// /proc sees it then; a watchdog that could not would leave the kernel to kill it.
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "os/process_priority.h"
#include "os/realtime_kit.h"

namespace {

// The thread's scheduling policy and real-time priority as /proc shows them (stat fields 40 and
// 41 after the command's name).
std::string procScheduling() {
    const long tid = static_cast<long>(syscall(SYS_gettid));
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    std::string priority;
    std::string policy;
    for (int n = 3; fields >> field; ++n) {
        if (n == 40) priority = field;
        if (n == 41) policy = field;
    }
    return "policy " + policy + " priority " + priority;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    os::RealtimeKit kit;
    os::setPriorityBroker(&kit);
    os::ProcessPriority priority;
    priority.raise(os::kBusRealtimePriority);
    std::printf("granted: %s\n", os::describe(priority.grant()).c_str());
    std::printf("held: %s\n", procScheduling().c_str());
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "--spin") == 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (os::realtimeGranted() && std::chrono::steady_clock::now() < until) {
        }
        std::printf("after spinning: %s\n", procScheduling().c_str());
    }
    priority.restore();
    std::printf("let go: %s\n", procScheduling().c_str());
    return 0;
}
