#include "modes/probe/probe.h"

#include <cstdio>
#include <vector>

#include "line/bus_cost.h"
#include "line/i2c_bus.h"
#include "line/i2c_transfer.h"
#include "line/port_text.h"
#include "line/read_back.h"
#include "os/time_units.h"
#include "modes/common/bus_text.h"
#include "modes/probe/pace_search.h"
#include "receiver/band_startup.h"
#include "receiver/commands.h"
#include "receiver/port_session.h"

namespace modes {
namespace {

namespace si = receiver::si4735;

constexpr double kStepMs = line::I2cBus::kStepMs;  // settle time after a line change, ms
constexpr double kInResetMs = 10;                  // TXD on before the address is tried
constexpr double kPowerDownMs = 200;               // after POWER_DOWN, as the AM start waits
constexpr int kTimedCalls = 100;
// A bus this much slower than its waits alone is worth saying so, with by how much.
constexpr double kSlowFactor = 1.2;
// A read-back this late is more than a USB adapter's status poll: an FTDI driver's latency timer.
constexpr std::int64_t kLatencyTimerNs = 4'000'000;
// A break released this much later than asked: a simulated one, whose NUL byte must go out first.
constexpr double kSlowReleaseMs = 20;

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

// The address check: the receiver's address, and where that gets no answer, its other address
// (SEN high). Addresses in 7 bits, as --scan and i2cdetect give them; the write byte beside the
// bench's own, as the frame log shows it.
bool checkAddress(receiver::Receiver& rx, Report& report) {
    const std::string address = hexByte(si::kAddress);
    if (line::addressAnswers(rx.bus(), si::kAddress)) {
        report.ok("address", "the receiver acknowledges its address " + address + " (write byte " +
                                 hexByte(si::kWriteAddress) + ")");
        return true;
    }
    const std::string other = hexByte(si::kSenHighAddress);
    if (line::addressAnswers(rx.bus(), si::kSenHighAddress)) {
        report.fail("address", "no acknowledge at " + address + ", but a chip answers at " + other +
                                   ": it is strapped at its other address by SEN high; tie SEN "
                                   "to ground for " +
                                   address);
    } else {
        report.fail("address", "no acknowledge at " + address + ", nor at its other address " +
                                   other +
                                   " (used when SEN is high): a reset held low first (the RST "
                                   "pin, its level shifter), then the chip's supply, the SCL "
                                   "wire, the SEN pin");
    }
    return false;
}

std::string adapterName(const line::AdapterProfile* adapter) {
    return adapter ? std::string(adapter->chip) : std::string();
}

// CTS with the bus released, with SDA pulled low by DTR, and released again, each read no sooner
// than the port's read-back delay after SDA moved. SCL is held low meanwhile, so the SDA changes
// make no START or STOP on the bus.
bool checkSda(line::LineInterface& line, const line::AdapterProfile* adapter, Report& report) {
    const auto sda = [&line](int pull) {
        line.DTR(pull);
        const std::int64_t movedNs = line.nowNs();
        line.DELAY(kStepMs);
        return movedNs;
    };
    // Both lines released, SCL first: from the idle bus that changes nothing.
    line.RTS(0);
    line.DELAY(kStepMs);
    const bool released = line::ctsAfter(line, sda(0)) != 0;
    line.RTS(1);
    line.DELAY(kStepMs);
    const bool pulled = line::ctsAfter(line, sda(1)) != 0;
    const bool releasedAgain = line::ctsAfter(line, sda(0)) != 0;
    line.RTS(0);
    line.DELAY(kStepMs);
    const auto onOff = [](bool on) { return on ? "on" : "off"; };
    const std::string seen = std::string("CTS read ") + onOff(released) + ", " + onOff(pulled) +
                             ", " + onOff(releasedAgain);
    const line::ReadBack readBack = line.readBack();
    if (!released && pulled && !releasedAgain) {
        std::string freed;
        if (readBack.clearingClocks > 0) {
            freed = "; a chip held SDA low from a transfer cut short: " +
                    std::to_string(readBack.clearingClocks) + " clocks freed it";
        }
        report.ok("SDA", seen + " with SDA released, pulled low by DTR, released" + freed);
        return true;
    }
    const bool alwaysOn = released && pulled && releasedAgain;
    if (alwaysOn && adapter && adapter->cts == line::CtsReport::AlwaysOn) {
        report.fail("SDA", seen + ": this adapter (" + adapterName(adapter) +
                               ") reports CTS on always, so it cannot read the bus: use a USB "
                               "serial adapter with modem lines (FTDI, CP210x, CH340, PL2303)");
        return false;
    }
    std::string hint =
        " (expected off, on, off): CTS does not follow SDA: board power, CTS wire, "
        "SDA pull-up";
    if (alwaysOn) {
        hint +=
            "; on always: a short on SDA, or an adapter that never reports CTS (USB CDC "
            "ACM)";
    }
    report.fail("SDA", seen + hint);
    return false;
}

// How late CTS shows SDA on this port, as measured when it opened.
void checkReadBack(const line::LineInterface& line, Report& report) {
    const line::ReadBack r = line.readBack();
    if (r.delayNs == 0) {
        report.ok("read-back", "CTS follows SDA at once (" + std::to_string(r.edges) + " edges)");
        return;
    }
    std::string text = format("CTS shows SDA %.1f to %.1f ms late", os::msOfNs(r.fastestNs),
                              os::msOfNs(r.slowestNs));
    text += " (" + std::to_string(r.edges) +
            " edges): the adapter answers from a modem status it "
            "caches; each read of the bus waits " +
            format("%.1f ms after SDA moves", os::msOfNs(r.delayNs));
    if (r.slowestNs >= kLatencyTimerNs) {
        text +=
            "; this late is an FTDI adapter's latency timer (16 ms by default on Windows): set "
            "it to 1 ms (Device Manager, the port's Properties, Port Settings, Advanced)";
    }
    report.ok("read-back", text);
}

void checkReset(line::LineInterface& line, receiver::Receiver& rx, Report& report) {
    line.TXD(1);
    if (line.breakRefused()) {
        // The chip may still be powered up from an earlier session; powered down it takes the
        // identity check's POWER_UP, as it takes the FM start's.
        rx.PowerDown();
        rx.wait(kPowerDownMs);
        report.skip("reset",
                    "this adapter refuses a break, so TXD cannot hold the chip in reset: nothing "
                    "to check; the FM start powers the chip down over the bus instead");
        return;
    }
    line.DELAY(kInResetMs);
    const bool answersInReset = line::addressAnswers(rx.bus(), si::kAddress);
    const line::ReadBack port = line.readBack();
    const double expectedMs = line::busCostOf(
                                  [](line::LineInterface& l, line::BusPace pace) {
                                      receiver::Receiver r(l, pace);
                                      receiver::BandStartup(r, [](int) {}).resetChip();
                                  },
                                  line::portTimingOf(port, {}))
                                  .timeMs;
    const std::int64_t startNs = line.nowNs();
    receiver::BandStartup(rx, [](int) {}).resetChip();
    const double lateMs = os::msOfNs(line.nowNs() - startNs) - expectedMs;
    if (answersInReset) {
        report.fail("reset",
                    "the chip answers while TXD holds it in reset: TXD wire, the reset "
                    "input (RST pin) and its level shifter");
    } else if (lateMs > kSlowReleaseMs) {
        report.ok("reset",
                  format("no answer while TXD is on; TXD off came %.0f ms late: this adapter "
                         "fakes its break with a slow NUL byte (some CH340), which still resets "
                         "the chip",
                         lateMs));
    } else {
        report.ok("reset", "no answer while TXD is on; TXD off, then 200 ms for the chip");
    }
}

bool checkIdentity(receiver::Receiver& rx, Report& report) {
    rx.PowerUp(si::kPowerUpFm);
    rx.wait(si::kPowerUpMs);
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
        return true;
    }
    return false;
}

void checkTiming(line::LineInterface& line, const std::string& priority, Report& report) {
    // DTR off keeps SDA released: the bus does not notice, the port does the work of a change.
    std::int64_t start = line.nowNs();
    for (int i = 0; i < kTimedCalls; ++i) line.DTR(0);
    const std::int64_t callNs = (line.nowNs() - start) / kTimedCalls;
    start = line.nowNs();
    for (int i = 0; i < kTimedCalls; ++i) line.CTS();
    const std::int64_t readNs = (line.nowNs() - start) / kTimedCalls;
    const line::PortTiming pace{callNs, line.readBack().delayNs, readNs, {},
                                line.readBack().wholeTransactions};
    const auto at = [](line::PortTiming p, auto sequence) {
        return line::busCostOf(sequence, p).timeMs;
    };
    const auto byte = [](line::LineInterface& l, line::BusPace p) { line::I2cBus(l, p).i2cOut(0); };
    const auto tune = [](line::LineInterface& l, line::BusPace p) {
        receiver::Receiver(l, p).AM_Tune_Freq(1000);
    };
    const auto status = [](line::LineInterface& l, line::BusPace p) {
        receiver::Receiver(l, p).AM_Tune_Status();
    };
    std::string text = format("one line call %.4f ms, one CTS read %.4f ms", os::msOfNs(callNs),
                              os::msOfNs(readNs));
    if (pace.readBackNs > 0) {
        text += format(", CTS %.1f ms late", os::msOfNs(pace.readBackNs));
    }
    text += format(": one byte %.2f ms, one tune frame %.1f ms, one tune status %.1f ms",
                   at(pace, byte), at(pace, tune), at(pace, status));
    const double factor = at(pace, status) / at({}, status);
    if (factor > kSlowFactor && line.readBack().follows) {
        text += format(" (%.1f times a built-in port's %.1f ms: the bench works, only slower)",
                       factor, at({}, status));
    }
    if (os::msOfNs(callNs) > line::kTriedStepsMs[1] && !line.readBack().wholeTransactions) {
        text += "; a line call outlasts any shorter bus step, so a shorter one gains nothing here";
    }
    if (!priority.empty()) text += "; priority: " + priority;
    report.ok("timing", text);
}

// The shortest bus step the board holds, and the one recommended, remembered for --bus-step auto.
void checkPace(receiver::PortSession& session, Report& report,
               const std::function<void(std::optional<line::BusPace>)>& remember) {
    const PaceSearch s = searchPace(session);
    std::string tried;
    for (const PaceTrial& t : s.trials) {
        tried += (tried.empty() ? "" : ", ") + stepText(t.stepMs) +
                 (t.fault.empty() ? " held" : " failed (" + t.fault + ")");
    }
    if (!s.shortestMs) {
        report.fail("pace", tried +
                                ": not even the standard step holds: SDA and SCL wiring, "
                                "pull-ups, the level shifter");
        remember(std::nullopt);
        return;
    }
    report.ok("pace", tried);
    char head[160];
    if (s.untriedBelowMs > 0) {
        std::snprintf(head, sizeof head,
                      "steps under %s not tried: this port's line calls take %.3f ms and set the "
                      "pace, so a shorter step gains nothing; ",
                      stepText(s.untriedBelowMs).c_str(), s.lineCallMs);
    } else {
        std::snprintf(head, sizeof head, "the shortest that held %s, ",
                      stepText(*s.shortestMs).c_str());
    }
    std::string text = head;
    if (!s.recommended.fasterThanStandard()) {
        text += "the standard " + stepText(line::kStandardStepMs) + " it is";
    } else {
        text += "recommended " + stepText(s.recommended.stepMs()) +
                " (twice it, for margin): " + paceGain(s.recommended, session.line().readBack());
    }
    report.ok("step", text + "; remembered for --bus-step auto");
    remember(s.recommended);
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

namespace {

// The port to probe, tried as asked; where none opens, the port line says what each one said.
std::optional<receiver::PortSession> openProbedPort(line::LineInterface& line,
                                                    const ProbeSetup& setup, Report& report) {
    const std::vector<int> tries = line::portsToTry(setup.port);
    std::string failures;  // what each port that did not open said
    for (int p : tries) {
        receiver::PortSession session(line, {p});
        if (session.opened()) return session;
        const std::string why = line.openFailure();
        failures += std::string(failures.empty() ? "" : "; ") + "COM" + std::to_string(p) + " (" +
                    setup.deviceOf(p) + ") did not open" +
                    (why.empty() ? std::string() : ": " + why);
    }
    report.fail("port", failures);
    return std::nullopt;
}

// Each check where what it needs has passed, or a line that says why not. `proceed` is asked
// before each: a stop request or a port gone ends the checks there.
void runChecks(receiver::PortSession& session, const ProbeSetup& setup, Report& report,
               const std::function<bool()>& proceed) {
    const line::AdapterProfile* adapter = setup.adapterOf(session.port());
    line::LineInterface& line = session.line();
    receiver::Receiver& rx = session.receiver();
    // Every check at the priority the modes run the bus at, so that its figures are theirs.
    const std::string priority = session.holdBusPriority();
    const char* needsCts = "needs CTS to read the bus back (see SDA)";
    const bool sdaOk = checkSda(line, adapter, report);
    if (proceed()) {
        if (sdaOk) {
            checkReadBack(line, report);
        } else {
            report.skip("read-back", "needs CTS to follow SDA (see SDA)");
        }
    }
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
    bool identified = false;
    if (proceed()) {
        if (answers) {
            identified = checkIdentity(rx, report);
        } else {
            report.skip("identity", "needs a chip that acknowledges its address");
        }
    }
    if (proceed()) checkTiming(line, priority, report);
    if (proceed()) {
        if (identified) {
            checkPace(session, report, [&](std::optional<line::BusPace> step) {
                setup.rememberStep(session.port(), step);
            });
        } else {
            report.skip("pace", "needs a chip that names itself");
        }
    }
    proceed();  // a device gone during the last check says so too
}

}  // namespace

int runProbe(line::LineInterface& line, const ProbeSetup& setup, std::ostream& out) {
    Report report(out);
    std::optional<receiver::PortSession> session = openProbedPort(line, setup, report);
    if (!session) return 2;
    const int port = session->port();
    const line::AdapterProfile* adapter = setup.adapterOf(port);
    const std::string opened = "COM" + std::to_string(port) + " (" + setup.deviceOf(port) + ")";
    if (session->fault() == receiver::PortSession::Fault::NoModemLines) {
        // Nothing on it can be a board's fault.
        report.fail("port", opened + " " +
                                receiver::PortSession::describe(
                                    receiver::PortSession::Fault::NoModemLines, port));
        return 2;
    }
    report.ok("port", "COM" + std::to_string(port) + " opened (" + setup.deviceOf(port) +
                          (adapter ? ", " + adapterName(adapter) : std::string()) + ")");
    report.watch(line);
    line.TIMEINIT();
    // A signal ends the probe between two checks. A device that goes away (a USB adapter pulled)
    // ends it too: what follows would time calls that do nothing and blame the board for the
    // silence.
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
    // The checks at the standard pace (the session's receiver); the pace search tries the
    // shorter steps with receivers of their own.
    runChecks(*session, setup, report, proceed);
    return report.failed() == 0 ? 0 : 1;
}

}  // namespace modes
