// Replaces ioctl (and watches open) for the whole test program (and, built as a preloaded library,
// for a program under test): see fake_uart.h.
#include "fake_uart.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "bus_decoder.h"
#include "sim/adapter_model.h"

namespace testing_support {
namespace {

// Stands for the descriptor's close in the log of a preloaded fake.
constexpr unsigned long kCloseRequest = ~0UL;

struct Request {
    unsigned long request;
    int bits;
};

struct State {
    bool armed = false;
    dev_t device = 0;
    int modem = TIOCM_DSR;  // DTR, RTS and CTS bits as the lines stand
    bool breakOn = false;
    std::vector<Request> requests;  // kept raw: the fake must cost about what a real ioctl does
    std::size_t failAfter = static_cast<std::size_t>(-1);
    int failError = 0;
    bool failOnlyOnce = false;
    int logFd = -1;              // preloaded: each request is appended here as a line
    bool ctsFollowsDtr = false;  // a board without a chip: CTS reads SDA, which only DTR pulls
    int framesFd = -1;           // preloaded: each I2C transaction the lines made, as a line
    BusDecoder frames;
    FakeUart::Board board{};
    line::AdapterProfile profile = line::kBuiltInUart;
    std::optional<sim::AdapterModel> adapter;  // plays `profile`; set by useAdapter
};

State& state() {
    static State s;
    return s;
}

// The attached board's clock, else the real one.
std::int64_t now() {
    const State& s = state();
    if (s.board.nowNs) return s.board.nowNs();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The adapter's time for a request: on the board's clock, or really spent.
void spend(std::int64_t ns) {
    if (ns <= 0) return;
    const State& s = state();
    if (s.board.spend) {
        s.board.spend(ns);
        return;
    }
    const std::int64_t until = now() + ns;
    while (now() < until) {
    }
}

// The CTS input as the wire has it: the board's, a chipless board's (SDA follows DTR), or what
// the test set.
bool ctsPin() {
    const State& s = state();
    if (s.board.cts) return s.board.cts();
    if (s.ctsFollowsDtr) return (s.modem & TIOCM_DTR) != 0;
    return (s.modem & TIOCM_CTS) != 0;
}

void useAdapter(const line::AdapterProfile& profile) {
    State& s = state();
    s.profile = profile;
    s.adapter.emplace(s.profile);
    s.adapter->ctsPin(ctsPin(), now());
}

// The attached board hears of the lines as they stand now, and the frame log gets each
// transaction they complete.
void tellBoard() {
    State& s = state();
    if (s.framesFd >= 0) {
        const std::size_t before = s.frames.transactions().size();
        s.frames.lines((s.modem & TIOCM_DTR) != 0, (s.modem & TIOCM_RTS) != 0);
        for (std::size_t i = before; i < s.frames.transactions().size(); ++i) {
            const std::string line = s.frames.transactions()[i] + "\n";
            [[maybe_unused]] const auto n = ::write(s.framesFd, line.data(), line.size());
        }
    }
    if (s.board.lines) {
        s.board.lines((s.modem & TIOCM_DTR) != 0, (s.modem & TIOCM_RTS) != 0, s.breakOn);
    }
    if (s.adapter) s.adapter->ctsPin(ctsPin(), now());
}

// A simulated break ends by itself: the board hears of it at the next request.
void followBreak() {
    State& s = state();
    if (!s.adapter) return;
    const bool low = s.adapter->txdLow(now());
    if (low == s.breakOn) return;
    s.breakOn = low;
    tellBoard();
}

bool isArmedDevice(int fd) {
    const State& s = state();
    if (!s.armed) return false;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == s.device;
}

void note(unsigned long request, int bits) {
    State& s = state();
    s.requests.push_back({request, bits});
    if (s.logFd >= 0) {
        const std::string line = describeRequest(request, bits) + "\n";
        [[maybe_unused]] const auto n = ::write(s.logFd, line.data(), line.size());
    }
}

using IoctlFn = int (*)(int, unsigned long, ...);
IoctlFn realIoctl() {
    static const auto fn = reinterpret_cast<IoctlFn>(dlsym(RTLD_NEXT, "ioctl"));
    return fn;
}

// The UART's answer to a request on the armed device; false for requests it leaves to the OS.
// A refused request sets errno and `result` -1.
bool answer(unsigned long request, void* argument, int& result) {
    State& s = state();
    int* bits = static_cast<int*>(argument);
    followBreak();
    result = 0;
    switch (request) {
        case TIOCMBIS:
        case TIOCMBIC:
        case TIOCMSET: {
            spend(s.adapter->lineCallNs());
            const int lines = *bits & (TIOCM_DTR | TIOCM_RTS);
            if (request == TIOCMBIS) s.modem |= lines;
            if (request == TIOCMBIC) s.modem &= ~lines;
            if (request == TIOCMSET) s.modem = (s.modem & ~(TIOCM_DTR | TIOCM_RTS)) | lines;
            tellBoard();
            return true;
        }
        case TIOCMGET: {
            // What the driver knows when the request reaches it.
            const bool cts = s.board.ctsAt && s.profile.cts != line::CtsReport::AlwaysOn
                                 ? s.board.ctsAt(s.adapter->reportedAtNs(now()))
                                 : s.adapter->ctsReported(now());
            spend(s.adapter->ctsReadNs());
            *bits = (s.modem & ~TIOCM_CTS) | (cts ? TIOCM_CTS : 0);
            return true;
        }
        case TIOCSBRK:
        case TIOCCBRK: {
            spend(s.adapter->lineCallNs());
            const sim::AdapterModel::BreakAnswer a =
                s.adapter->setBreak(request == TIOCSBRK, now());
            if (a.refused) {
                errno = ENOTTY;  // a driver without a break
                result = -1;
                return true;
            }
            spend(a.blockNs);
            s.breakOn = s.adapter->txdLow(now());
            tellBoard();
            return true;
        }
        default:
            return false;
    }
}

#if defined(FAKE_UART_PRELOAD)
// As a preloaded library the program under test cannot be told what to do: the environment
// names the device and the log.
__attribute__((constructor)) void armFromEnvironment() {
    const char* device = std::getenv("FAKE_UART_DEVICE");
    const char* log = std::getenv("FAKE_UART_LOG");
    struct stat st {};
    if (!device || ::stat(device, &st) != 0) return;
    State& s = state();
    s.device = st.st_rdev;
    s.armed = true;
    if (log) s.logFd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (const char* frames = std::getenv("FAKE_UART_FRAMES")) {
        s.framesFd = ::open(frames, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    s.ctsFollowsDtr = std::getenv("FAKE_UART_CTS_FOLLOWS_DTR") != nullptr;
    const char* adapter = std::getenv("FAKE_UART_ADAPTER");
    const line::AdapterProfile* profile = line::adapterNamed(adapter ? adapter : "");
    useAdapter(profile ? *profile : line::kBuiltInUart);
}
#endif

}  // namespace

std::string describeRequest(unsigned long request, int bits) {
    if (request == kCloseRequest) return "close";
    const auto lines = [bits] {
        std::string out;
        if (bits & TIOCM_DTR) out += " DTR";
        if (bits & TIOCM_RTS) out += " RTS";
        return out;
    };
    switch (request) {
        case TIOCMBIS:
            return "TIOCMBIS" + lines();
        case TIOCMBIC:
            return "TIOCMBIC" + lines();
        case TIOCMSET:
            return "TIOCMSET" + lines();
        case TIOCMGET:
            return "TIOCMGET";
        case TIOCSBRK:
            return "TIOCSBRK";
        case TIOCCBRK:
            return "TIOCCBRK";
        default: {
            char text[32];
            std::snprintf(text, sizeof text, "ioctl 0x%lX", request);
            return text;
        }
    }
}

FakeUart::FakeUart(const std::string& devicePath) {
    State& s = state();
    s = State{};
    useAdapter(line::kBuiltInUart);
    s.requests.reserve(1 << 16);
    struct stat st {};
    if (::stat(devicePath.c_str(), &st) != 0) return;
    s.device = st.st_rdev;
    s.armed = true;
}

FakeUart::~FakeUart() {
    state() = State{};
}

std::vector<std::string> FakeUart::requests() const {
    std::vector<std::string> out;
    for (const Request& r : state().requests) out.push_back(describeRequest(r.request, r.bits));
    return out;
}

void FakeUart::clear() {
    state().requests.clear();
}

void FakeUart::setCts(bool on) {
    State& s = state();
    s.modem = on ? (s.modem | TIOCM_CTS) : (s.modem & ~TIOCM_CTS);
    s.adapter->ctsPin(ctsPin(), now());
}

bool FakeUart::dtr() const {
    return (state().modem & TIOCM_DTR) != 0;
}

bool FakeUart::rts() const {
    return (state().modem & TIOCM_RTS) != 0;
}

bool FakeUart::breakOn() const {
    return state().breakOn;
}

void FakeUart::failAfter(std::size_t count, int error) {
    State& s = state();
    s.failAfter = s.requests.size() + count;
    s.failError = error;
    s.failOnlyOnce = false;
}

void FakeUart::attach(Board board) {
    state().board = std::move(board);
    useAdapter(state().profile);  // on the board's clock from here on
}

void FakeUart::setAdapter(const line::AdapterProfile& adapter) {
    useAdapter(adapter);
}

void FakeUart::failOnce(std::size_t count, int error) {
    failAfter(count, error);
    state().failOnlyOnce = true;
}

}  // namespace testing_support

using testing_support::answer;
using testing_support::isArmedDevice;
using testing_support::note;
using testing_support::realIoctl;
using testing_support::state;
using testing_support::tellBoard;

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list list;
    va_start(list, request);
    void* argument = va_arg(list, void*);
    va_end(list);

    if (isArmedDevice(fd)) {
        const int bits = (request == TIOCMBIS || request == TIOCMBIC || request == TIOCMSET)
                             ? *static_cast<int*>(argument)
                             : 0;
        const bool failing = state().failOnlyOnce ? state().requests.size() == state().failAfter
                                                  : state().requests.size() >= state().failAfter;
        note(request, bits);
        if (failing) {
            errno = state().failError;
            return -1;
        }
        int result = 0;
        if (state().adapter && answer(request, argument, result)) return result;
    }
    return realIoctl()(fd, request, argument);
}

// Opening a serial device raises DTR and RTS (the tty layer does it for every open of a port
// whose lines are down) and ends any break: the state a program finds its bus in after OPENCOM.
namespace {
using OpenFn = int (*)(const char*, int, ...);
int openedAsAUart(int fd) {
    if (fd >= 0 && isArmedDevice(fd)) {
        auto& s = state();
        s.modem |= TIOCM_DTR | TIOCM_RTS;
        s.breakOn = false;
        if (s.adapter) s.adapter->opened();
        tellBoard();
    }
    return fd;
}
int forwardOpen(const char* symbol, const char* path, int flags, va_list list) {
    static const auto realOpen = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
    static const auto realOpen64 = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open64"));
    const OpenFn fn = symbol[4] == '6' && realOpen64 ? realOpen64 : realOpen;
    // The mode argument is there only when a file may be created.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        const auto mode = static_cast<mode_t>(va_arg(list, int));
        return openedAsAUart(fn(path, flags, mode));
    }
    return openedAsAUart(fn(path, flags));
}
}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list list;
    va_start(list, flags);
    const int fd = forwardOpen("open", path, flags, list);
    va_end(list);
    return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list list;
    va_start(list, flags);
    const int fd = forwardOpen("open64", path, flags, list);
    va_end(list);
    return fd;
}

#if defined(FAKE_UART_PRELOAD)
// The descriptor's close shows in the log too, so that a test can see what came before it.
extern "C" int close(int fd) {
    using CloseFn = int (*)(int);
    static const auto realClose = reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "close"));
    if (isArmedDevice(fd)) note(testing_support::kCloseRequest, 0);
    return realClose(fd);
}
#endif
