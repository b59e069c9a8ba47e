// The real serial backend at the system-call level: what reaches ioctl for each line routine,
// on a pseudo-terminal whose modem lines the fake UART plays.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "fake_uart.h"
#include "line/forwarding_line.h"
#include "line/i2c_bus.h"
#include "serial/serial_line.h"
#include "pseudo_terminal.h"

namespace {

using testing_support::FakeUart;
using testing_support::PseudoTerminal;
using Requests = std::vector<std::string>;

const QString missing = testing_support::missingDevicePath();

// The backend on COM2, which is the pseudo-terminal, with the fake UART behind it.
struct SyscallTest : ::testing::Test {
    PseudoTerminal pty;
    FakeUart uart{pty.slavePath.toStdString()};
    serial::SerialLine serial{{missing, pty.slavePath, missing, missing}};

    void SetUp() override {
        ASSERT_NE(serial.OPENCOM("COM2:9600,N,8,1"), 0);
        uart.clear();  // what Qt asked while opening is not ours to pin
    }
};

// The bus master over the real backend without its waits: the line calls are what is tested.
class WaitlessLine final : public line::ForwardingLine {
  public:
    using ForwardingLine::ForwardingLine;
    void DELAY(double) override {}
};

TEST_F(SyscallTest, EachRoutineIsExactlyOneRequestWithTheRightBit) {
    struct Case {
        const char* name;
        std::function<int(serial::SerialLine&)> call;  // gives CTS where it reads it, else -1
        bool ctsPin;
        Requests requests;
        int result;
    };
    const auto set = [](void (serial::SerialLine::*routine)(int), int on) {
        return [routine, on](serial::SerialLine& s) {
            (s.*routine)(on);
            return -1;
        };
    };
    const auto cts = [](serial::SerialLine& s) { return static_cast<int>(s.CTS()); };
    const std::vector<Case> cases{
        {"DTR 1", set(&serial::SerialLine::DTR, 1), false, {"TIOCMBIS DTR"}, -1},
        {"DTR 0", set(&serial::SerialLine::DTR, 0), false, {"TIOCMBIC DTR"}, -1},
        {"RTS 1", set(&serial::SerialLine::RTS, 1), false, {"TIOCMBIS RTS"}, -1},
        {"RTS 0", set(&serial::SerialLine::RTS, 0), false, {"TIOCMBIC RTS"}, -1},
        {"TXD 1", set(&serial::SerialLine::TXD, 1), false, {"TIOCSBRK"}, -1},
        {"TXD 0", set(&serial::SerialLine::TXD, 0), false, {"TIOCCBRK"}, -1},
        {"CTS on", cts, true, {"TIOCMGET"}, 1},
        {"CTS off", cts, false, {"TIOCMGET"}, 0},
    };
    for (const Case& c : cases) {
        uart.clear();
        uart.setCts(c.ctsPin);
        EXPECT_EQ(c.call(serial), c.result) << c.name;
        EXPECT_EQ(uart.requests(), c.requests) << c.name;
    }
    // The lines stand as the calls left them: 1 switches a line on.
    serial.DTR(1);
    serial.RTS(0);
    serial.TXD(1);
    EXPECT_TRUE(uart.dtr());
    EXPECT_FALSE(uart.rts());
    EXPECT_TRUE(uart.breakOn());
}

TEST_F(SyscallTest, OneByteOutIsTheExpectedRequestSequence) {
    WaitlessLine waitless(serial);
    line::I2cBus bus(waitless);
    uart.setCts(true);  // the slave acknowledges
    EXPECT_EQ(bus.i2cOut(0x22), 1);
    Requests expected;
    // 0x22 = 0010 0010, most significant bit first; a 0 bit pulls SDA low (DTR on).
    for (bool one : {false, false, true, false, false, false, true, false}) {
        expected.push_back(one ? "TIOCMBIC DTR" : "TIOCMBIS DTR");
        expected.push_back("TIOCMBIC RTS");  // SCL released: high
        expected.push_back("TIOCMBIS RTS");  // SCL pulled low
    }
    for (const char* r : {"TIOCMBIC DTR", "TIOCMBIC RTS", "TIOCMGET", "TIOCMBIS RTS"}) {
        expected.push_back(r);
    }
    EXPECT_EQ(uart.requests(), expected);
}

TEST_F(SyscallTest, ADeviceThatGoesMidFrameIsDroppedAndNothingLaterReachesIt) {
    WaitlessLine waitless(serial);
    line::I2cBus bus(waitless);
    uart.failAfter(5, EIO);  // the adapter is pulled during the second bit
    bus.i2cStart();
    bus.i2cOut(0x22);
    bus.i2cStop();
    EXPECT_FALSE(serial.isOpen());
    const Requests seen = uart.requests();
    ASSERT_GE(seen.size(), 6u);
    // START (2 requests), the first bit (3), then the second bit's data: the request that failed.
    EXPECT_EQ(seen[5], "TIOCMBIS DTR");
    for (std::size_t i = 6; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].rfind("ioctl", 0), 0u) << "line request after the drop: " << seen[i];
    }
    uart.clear();
    serial.DTR(1);
    serial.TXD(0);
    EXPECT_EQ(serial.CTS(), 0);
    EXPECT_TRUE(uart.requests().empty());
}

// A signal that interrupts a request (Ctrl+C arriving mid-frame, handled with SA_RESTART or not)
// must not lose the line change: the request is made again.
TEST_F(SyscallTest, ARequestInterruptedByASignalIsRepeated) {
    for (const auto& [name, call, request] :
         std::vector<std::tuple<const char*, std::function<void()>, std::string>>{
             {"DTR", [&] { serial.DTR(1); }, "TIOCMBIS DTR"},
             {"RTS", [&] { serial.RTS(0); }, "TIOCMBIC RTS"},
             {"TXD", [&] { serial.TXD(1); }, "TIOCSBRK"},
             {"CTS", [&] { (void)serial.CTS(); }, "TIOCMGET"},
         }) {
        uart.clear();
        uart.failOnce(0, EINTR);
        call();
        EXPECT_EQ(uart.requests(), (Requests{request, request})) << name;
        EXPECT_TRUE(serial.isOpen()) << name;
    }
    EXPECT_TRUE(uart.dtr());
    EXPECT_FALSE(uart.rts());
    EXPECT_TRUE(uart.breakOn());
}

TEST_F(SyscallTest, WithoutModemLinesEachCallCostsOneFailedRequestAndThePortStays) {
    uart.failAfter(0, ENOTTY);  // what a pseudo-terminal answers on its own
    serial.DTR(1);
    serial.RTS(1);
    serial.TXD(1);
    EXPECT_EQ(serial.CTS(), 0);
    serial.TXD(0);
    EXPECT_EQ(uart.requests(),
              (Requests{"TIOCMBIS DTR", "TIOCMBIS RTS", "TIOCSBRK", "TIOCMGET", "TIOCCBRK"}));
    EXPECT_TRUE(serial.isOpen());
}

}  // namespace
