// The real serial backend at the system-call level, on a pseudo-terminal whose modem lines the
// fake UART plays (this program carries the fake's ioctl): how many ioctl requests reach the
// device per line call, and how close one 6-byte write frame comes to the sum of its waits.
// "Qt setters" switches the lines the way the backend used to, through QSerialPort's own
// setters; "direct" is the backend as it is now.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSerialPort>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "fake_uart.h"
#include "line/forwarding_line.h"
#include "os/precise_wait.h"
#include "serial/serial_line.h"
#include "receiver/receiver.h"

namespace {

// The lines switched through QSerialPort's setters, opened as the backend used to open it.
class QtSetterLine final : public line::LineInterface {
  public:
    explicit QtSetterLine(const QString& device) : port_(device) {
        port_.open(QIODevice::ReadWrite);
        port_.setBaudRate(QSerialPort::Baud9600);
    }
    std::int16_t OPENCOM(const char*) override { return 1; }
    void CLOSECOM() override { port_.close(); }
    void DTR(int on) override { port_.setDataTerminalReady(on != 0); }
    void RTS(int on) override { port_.setRequestToSend(on != 0); }
    void TXD(int on) override { port_.setBreakEnabled(on != 0); }
    std::int16_t CTS() override {
        return port_.pinoutSignals().testFlag(QSerialPort::ClearToSendSignal) ? 1 : 0;
    }
    void DELAY(double ms) override { os::preciseDelay(ms); }
    void TIMEINIT() override {}
    void REALTIME() override {}
    void NORMALTIME() override {}
    bool isOpen() const override { return port_.isOpen(); }
    std::int64_t nowNs() const override { return os::monotonicNs(); }

  private:
    QSerialPort port_;
};

// Counts the line calls and adds up the waits asked for, passing everything on.
class Counting final : public line::ForwardingLine {
  public:
    using ForwardingLine::ForwardingLine;
    long lineCalls = 0;
    long modemChanges = 0;  // DTR and RTS calls
    double waitsMs = 0;
    void DTR(int on) override { ++lineCalls, ++modemChanges, inner().DTR(on); }
    void RTS(int on) override { ++lineCalls, ++modemChanges, inner().RTS(on); }
    void TXD(int on) override { ++lineCalls, inner().TXD(on); }
    std::int16_t CTS() override { return ++lineCalls, inner().CTS(); }
    void DELAY(double ms) override {
        waitsMs += ms;
        inner().DELAY(ms);
    }
};

void measure(const char* name, line::LineInterface& line, testing_support::FakeUart& uart) {
    // One tune and one status read, as the " kHz" button does without its 500 ms wait.
    {
        Counting counting(line);
        receiver::Receiver rx(counting);
        uart.clear();
        rx.AM_Tune_Freq(1000);
        rx.AM_Tune_Status();
        const auto requests = uart.requests();
        const auto modemRequests = std::count_if(
            requests.begin(), requests.end(),
            [](const std::string& r) { return r.rfind("TIOCMB", 0) == 0 || r == "TIOCMGET"; });
        const long ctsReads = counting.lineCalls - counting.modemChanges;  // no TXD here
        std::printf(
            "%-12s tune + status: %ld line calls, %zu ioctl requests (%.2f per call); "
            "%ld DTR/RTS changes, %.2f requests each\n",
            name, counting.lineCalls, requests.size(),
            static_cast<double>(requests.size()) / static_cast<double>(counting.lineCalls),
            counting.modemChanges,
            static_cast<double>(modemRequests - ctsReads) /
                static_cast<double>(counting.modemChanges));
    }
    {
        constexpr int kCalls = 20000;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) line.RTS(i & 1);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("%-12s one line call (RTS): %.2f us\n", name, us / kCalls);
    }
    std::vector<double> ratios;
    for (int i = 0; i < 100; ++i) {
        Counting counting(line);
        receiver::Receiver rx(counting);
        const auto start = std::chrono::steady_clock::now();
        rx.AM_Tune_Freq(1000);
        const double tookMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        ratios.push_back(tookMs / counting.waitsMs);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-12s 6-byte write frame, time / waits: median %.4f  max %.4f  (n=100)\n", name,
                ratios[ratios.size() / 2], ratios.back());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    os::tightenTimerSlack();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    const QString device = QString::fromLocal8Bit(ptsname(master));
    testing_support::FakeUart uart(device.toStdString());
    uart.setCts(true);
    {
        QtSetterLine qt(device);
        measure("Qt setters", qt, uart);
    }
    {
        serial::SerialLine serial({QString(), device, QString(), QString()});
        serial.OPENCOM("COM2:9600,N,8,1");
        measure("direct", serial, uart);
    }
    ::close(master);
    return 0;
}
