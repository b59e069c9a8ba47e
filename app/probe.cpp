#include "app/probe.h"

#include <cstdio>
#include <vector>

#include "line/bus_cost.h"
#include "line/i2c_bus.h"
#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/commands.h"

namespace app {
namespace {

namespace si = receiver::si4735;

constexpr double kStepMs = line::I2cBus::kStepMs;  // settle time after a line change, ms
constexpr double kInResetMs = 10;                  // TXD on before the address is tried
constexpr int kTimedCalls = 100;
constexpr double kSlowLineCallMs = 0.1;

class Report {
  public:
    explicit Report(std::ostream& out) : out_(out) {}
    // From here on a check that ran while the port's device went away says nothing: what it saw
    // was no board at all. The port line that follows says what happened.
    void watch(const line::LineInterface& port) { port_ = &port; }
    void ok(const char* check, const std::string& text) { line("ok", check, text); }
    void fail(const char* check, const std::string& text) {
        if (!line("FAIL", check, text)) return;
        ++failed_;
    }
    void skip(const char* check, const std::string& text) { line("skip", check, text); }
    void portGone(const std::string& text) {
        port_ = nullptr;
        fail("port", text);
    }
    int failed() const { return failed_; }

  private:
    bool line(const char* verdict, const char* check, const std::string& text) {
        if (port_ && !port_->isOpen()) return false;
        char head[32];
        std::snprintf(head, sizeof head, "%-5s %-9s ", verdict, check);
        out_ << head << text << '\n' << std::flush;
        return true;
    }
    std::ostream& out_;
    const line::LineInterface* port_ = nullptr;
    int failed_ = 0;
};

std::string format(const char* pattern, double a, double b = 0, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// An address-only write: does anything acknowledge this write address (the receiver's own unless
// another is named)?
bool acknowledges(line::I2cBus& bus, int writeAddress = si::kWriteAddress) {
    bus.i2cStart();
    const bool acked = bus.i2cOut(writeAddress) != 0;
    bus.i2cStop();
    return acked;
}

// The address check: 0x22, and where that gets no answer, the chip's other address (SEN high).
bool checkAddress(receiver::Receiver& rx, Report& report) {
    if (acknowledges(rx.bus())) {
        report.ok("address", "the receiver acknowledges its address 0x22");
        return true;
    }
    if (acknowledges(rx.bus(), si::kSenHighWriteAddress)) {
        report.fail("address",
                    "no acknowledge for 0x22, but a chip answers at 0xC6 (7-bit 0x63): it is "
                    "strapped at its other address by SEN high; tie SEN to ground for 0x22");
    } else {
        report.fail("address",
                    "no acknowledge for 0x22 (nor at 0xC6, SEN high): supply, SCL wire, reset "
                    "line, SEN pin / address");
    }
    return false;
}

// CTS with the bus released, with SDA pulled low by DTR, and released again. SCL is held low
// meanwhile, so the SDA changes make no START or STOP on the bus.
bool checkSda(line::LineInterface& line, Report& report) {
    // Both lines released, SCL first: from the state an open leaves them in (both pulled low)
    // that is a STOP; from the idle bus it changes nothing.
    line.RTS(0);
    line.DELAY(kStepMs);
    line.DTR(0);
    line.DELAY(kStepMs);
    const bool released = line.CTS() != 0;
    line.RTS(1);
    line.DELAY(kStepMs);
    line.DTR(1);
    line.DELAY(kStepMs);
    const bool pulled = line.CTS() != 0;
    line.DTR(0);
    line.DELAY(kStepMs);
    const bool releasedAgain = line.CTS() != 0;
    line.RTS(0);
    line.DELAY(kStepMs);
    const auto onOff = [](bool on) { return on ? "on" : "off"; };
    const std::string seen = std::string("CTS read ") + onOff(released) + ", " + onOff(pulled) +
                             ", " + onOff(releasedAgain);
    if (!released && pulled && !releasedAgain) {
        report.ok("SDA", seen + " with SDA released, pulled low by DTR, released");
        return true;
    }
    report.fail("SDA", seen +
                           " (expected off, on, off): CTS does not follow SDA: board power, "
                           "CTS wire, SDA pull-up");
    return false;
}

void checkReset(line::LineInterface& line, receiver::Receiver& rx, Report& report) {
    line.TXD(1);
    line.DELAY(kInResetMs);
    const bool answersInReset = acknowledges(rx.bus());
    receiver::BandStartup(rx, [](int) {}).resetChip();
    if (answersInReset) {
        report.fail("reset",
                    "the chip answers while TXD holds it in reset: TXD wire, the reset "
                    "input (RST pin) and its level shifter");
    } else {
        report.ok("reset", "no answer while TXD is on; TXD off, then 200 ms for the chip");
    }
}

void checkIdentity(receiver::Receiver& rx, Report& report) {
    rx.PowerUp(si::kPowerUpFm);
    rx.wait(receiver::kPowerUpMs);
    const receiver::ChipRevision rev = rx.Get_Rev();
    rx.PowerDown();
    char status[8];
    std::snprintf(status, sizeof status, "0x%02X", rev.status & 0xFF);
    if ((rev.status & si::kStatusErr) != 0) {
        report.fail("identity", std::string("the chip refused POWER_UP or GET_REV (status ") +
                                    status + "): crystal (32.768 kHz), supply, reset timing");
    } else if ((rev.status & si::kStatusCts) == 0) {
        report.fail("identity", std::string("the chip is still busy after POWER_UP (status ") +
                                    status + "): crystal (32.768 kHz), supply");
    } else if (rev.partNumber != 35) {
        report.fail("identity", describeChip(rev) + ": not an Si4735");
    } else {
        report.ok("identity", describeChip(rev));
    }
}

void checkTiming(line::LineInterface& line, const ProbeSetup& setup, Report& report) {
    // DTR off keeps SDA released: the bus does not notice, the port does the work of a change.
    const std::int64_t start = setup.nowNs();
    for (int i = 0; i < kTimedCalls; ++i) line.DTR(0);
    const double callMs = static_cast<double>(setup.nowNs() - start) / 1e6 / kTimedCalls;
    const line::BusCost byte =
        line::busCostOf([](line::LineInterface& l) { line::I2cBus(l).i2cOut(0); });
    const line::BusCost frame =
        line::busCostOf([](line::LineInterface& l) { receiver::Receiver(l).AM_Tune_Freq(1000); });
    std::string text = format("one line call %.4f ms: one byte %.2f ms, one tune frame %.1f ms",
                              callMs, byte.msAt(callMs), frame.msAt(callMs));
    if (callMs > kSlowLineCallMs) {
        text += format(
            " (over %.1f ms a line call, typical of USB adapters: the bench works, "
            "only slower)",
            kSlowLineCallMs);
    }
    report.ok("timing", text);
}

}  // namespace

std::string describeChip(const receiver::ChipRevision& r) {
    const auto shown = [](char c) { return c >= 0x20 && c < 0x7F ? c : '?'; };
    char text[96];
    std::snprintf(text, sizeof text, "Si47%02d-%c%c%c, firmware %c.%c, component %c.%c",
                  r.partNumber % 100, shown(r.chipRevision), shown(r.firmwareMajor),
                  shown(r.firmwareMinor), shown(r.firmwareMajor), shown(r.firmwareMinor),
                  shown(r.componentMajor), shown(r.componentMinor));
    return text;
}

int runProbe(line::LineInterface& line, const ProbeSetup& setup, std::ostream& out) {
    Report report(out);
    const std::vector<int> tries = setup.port ? std::vector<int>{*setup.port} : std::vector{2, 1};
    int port = 0;
    std::string failures;  // what each port that did not open said
    for (int p : tries) {
        if ((port = line::openFirstPort(line, {p})) != 0) break;
        const std::string why = line.openFailure();
        failures += std::string(failures.empty() ? "" : "; ") + "COM" + std::to_string(p) + " (" +
                    setup.deviceOf(p) + ") did not open" +
                    (why.empty() ? std::string() : ": " + why);
    }
    if (port == 0) {
        report.fail("port", failures);
        return 2;
    }
    report.ok("port", "COM" + std::to_string(port) + " opened (" + setup.deviceOf(port) + ")");
    report.watch(line);
    line.TIMEINIT();

    receiver::Receiver rx(line);
    // Each check runs where what it needs has passed, or says why not. A signal ends the probe
    // between two checks.
    // A device that goes away (a USB adapter pulled) ends it too: what follows would time calls
    // that do nothing and blame the board for the silence.
    bool interrupted = false;
    const auto proceed = [&] {
        if (!interrupted && !line.isOpen()) {
            interrupted = true;
            report.portGone("COM" + std::to_string(port) + " (" + setup.deviceOf(port) +
                            ") went away during the checks: adapter unplugged or the device hung "
                            "up; the checks from there on did not run");
        }
        if (!interrupted && setup.stopRequested()) {
            interrupted = true;
            report.fail("stopped", "interrupted; the port is let go");
        }
        return !interrupted;
    };
    const char* needsCts = "needs CTS to read the bus back (see SDA)";
    const bool sdaOk = checkSda(line, report);
    if (proceed()) {
        if (sdaOk) {
            checkReset(line, rx, report);
        } else {
            report.skip("reset", needsCts);
        }
    }
    bool answers = false;
    if (proceed()) {
        if (!sdaOk) {
            report.skip("address", needsCts);
        } else {
            answers = checkAddress(rx, report);
        }
    }
    if (proceed()) {
        if (answers) {
            checkIdentity(rx, report);
        } else {
            report.skip("identity", "needs a chip that acknowledges its address");
        }
    }
    if (proceed()) checkTiming(line, setup, report);
    proceed();  // a device gone during the timing says so too

    line.TXD(0);
    line.CLOSECOM();
    return report.failed() == 0 ? 0 : 1;
}

}  // namespace app
