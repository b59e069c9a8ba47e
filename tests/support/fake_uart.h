#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "line/adapters.h"

namespace testing_support {

// A UART's modem lines behind a pseudo-terminal, for testing the real serial backend at the
// system-call level. The test program carries its own `ioctl`, which takes the C library's place
// for the program and for Qt alike. Requests on the armed device are recorded and answered the
// way a UART answers them: an open of the device raises DTR and RTS as the tty layer does;
// TIOCMBIS/TIOCMBIC/TIOCMSET switch DTR and RTS, TIOCSBRK/TIOCCBRK the break, TIOCMGET reports them
// with CTS as the test sets it. Every other request, and every other descriptor, goes on to the
// real ioctl. Preloaded into another program (LD_PRELOAD), it is armed by the environment:
// FAKE_UART_DEVICE names the device, FAKE_UART_LOG a file that gets each request as a line (and
// "close" when the device is closed), FAKE_UART_FRAMES a file that gets each I2C transaction the
// lines make ("W 22 40 00 03 E8 00"), FAKE_UART_CTS_FOLLOWS_DTR makes it a board with no chip
// on it, and FAKE_UART_ADAPTER names the adapter it plays.
// It plays an adapter (line::AdapterProfile, a built-in UART unless told): each request takes the
// adapter's time, TIOCMGET reports CTS as its driver does (fresh, from a cached status, or on
// always), and a break is real, refused with ENOTTY, or a fixed pulse whose release blocks.
class FakeUart {
  public:
    // Arms the fake for the character device at `devicePath` (a pseudo-terminal's slave side).
    explicit FakeUart(const std::string& devicePath);
    ~FakeUart();
    FakeUart(const FakeUart&) = delete;
    FakeUart& operator=(const FakeUart&) = delete;

    // The requests seen since arming (or the last clear()), as text: "TIOCMBIS DTR",
    // "TIOCMBIC RTS", "TIOCSBRK", "TIOCCBRK", "TIOCMGET", or "ioctl 0x540C" for the rest.
    std::vector<std::string> requests() const;
    void clear();

    void setCts(bool on);
    bool dtr() const;
    bool rts() const;
    bool breakOn() const;
    // From the request after the next `count` on, every request fails with `error` (EIO for a
    // pulled adapter).
    void failAfter(std::size_t count, int error);
    // Only the request after the next `count` fails with `error` (EINTR: a signal arrived).
    void failOnce(std::size_t count, int error);

    // A board behind the UART: told of every change of DTR, RTS and the break as it happens
    // (the open's raise of DTR and RTS included), and asked for its CTS pin after each. Where it
    // has a clock, the adapter's time passes on it (`spend`) instead of in real time.
    struct Board {
        std::function<void(bool dtr, bool rts, bool breakOn)> lines;
        std::function<bool()> cts;
        std::function<std::int64_t()> nowNs{};
        std::function<void(std::int64_t ns)> spend{};
        // The CTS pin as it stood at a past time, where the board keeps its past (its lines
        // move between requests: a rise through a pull-up, a level shifter's delay).
        std::function<bool(std::int64_t atNs)> ctsAt{};
    };
    void attach(Board board);
    // The adapter the UART plays from now on.
    void setAdapter(const line::AdapterProfile& adapter);
};

// "TIOCMBIS DTR" and the like for one request.
std::string describeRequest(unsigned long request, int bits);

}  // namespace testing_support
