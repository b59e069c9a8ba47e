// The tuner server as its clients see it, behind every adapter the simulated board knows (its
// clock real time), at the standard pace and at the pace the probe recommends where that is
// another: signal lines and RDS groups a second for a logged-in client tuned to 91.40 MHz, the
// groups `--rds` reads alone behind the same adapter at the same pace, the longest wait from a
// command's line to its reply, the longest gap between signal lines, and during a band start
// (M1, then M0) the longest gap between signal lines to another client and a newcomer's wait for
// its salt. Run it in a network namespace of its own:
//   unshare -n sh -c 'ip link set lo up; build/bench/xdr_bench [SECONDS [ADAPTER]]'
// Exit status 1 where a goal is missed: a command answered within 1 s (0.3 s on a built-in port),
// at least 2 signal lines a second, RDS at least half of what it reads alone, during a band start
// no gap over 300 ms (or, where one signal read is so slow that the steady gap is longer, not a
// quarter longer than that) and the salt within 100 ms. Behind an FTDI chip in bit-bang (the
// -sync adapters, at the probe's pace): a command within 0.3 s, 15 signal lines a second and
// every group the station sends. A driver that answers CTS from a status 16 ms old is measured,
// not judged.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_board.h"
#include "line/adapters.h"
#include "modes/rds/rds_reading.h"
#include "modes/xdr/xdr_login.h"
#include "modes/xdr/xdr_server.h"
#include "modes/xdr/xdr_tuner.h"
#include "os/time_units.h"
#include "rds/group.h"
#include "receiver/port_session.h"
#include "sim/sim_board.h"

namespace {

using modes::xdr::IpAddress;
using modes::xdr::TcpConnection;

constexpr const char* kPassword = "bench";

void pump(qint64 ms, const std::function<bool()>& done = [] { return false; }) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// A client on loopback: every line with the time it came, ms since the client began.
struct Client {
    explicit Client(std::uint16_t port) {
        clock.start();
        std::string why;
        socket = TcpConnection::connectTo(IpAddress::loopback(), port, why);
        if (!socket) {
            std::fprintf(stderr, "no connection: %s\n", why.c_str());
            return;
        }
        socket->onData = [this](std::string_view data) {
            partial += data;
            for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
                lines.push_back({clock.elapsed(), partial.substr(0, end)});
                partial.erase(0, end + 1);
            }
        };
    }
    bool login() {
        pump(5000, [this] { return !lines.empty(); });
        if (lines.empty()) return false;
        socket->write(modes::xdr::loginHash(lines.front().second, kPassword) + "\nx\n");
        return waitFor("OK", 5000) >= 0;
    }
    // The time the line `text` came after `fromMs`, -1 where it did not within `ms`.
    qint64 waitFor(const std::string& text, qint64 ms, qint64 fromMs = 0) {
        qint64 at = -1;
        pump(ms, [&] {
            for (const auto& [t, l] : lines) {
                if (t >= fromMs && l == text) at = t;
            }
            return at >= 0;
        });
        return at;
    }
    std::size_t count(char first, qint64 fromMs, qint64 toMs) const {
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.first >= fromMs && l.first < toMs && !l.second.empty() && l.second[0] == first;
        }));
    }
    qint64 longestSignalGap(qint64 fromMs, qint64 toMs) const {
        qint64 last = fromMs;
        qint64 longest = 0;
        for (const auto& [t, l] : lines) {
            if (t < fromMs || t >= toMs || l.empty() || l[0] != 'S' || l.size() < 2) continue;
            longest = std::max(longest, t - last);
            last = t;
        }
        return std::max(longest, toMs - last);
    }

    QElapsedTimer clock;
    std::unique_ptr<TcpConnection> socket;
    std::string partial;
    std::vector<std::pair<qint64, std::string>> lines;
};

struct Figures {
    double signalPerS = 0;
    double groupsPerS = 0;
    double aloneGroupsPerS = 0;
    qint64 longestCommandMs = 0;
    qint64 longestSignalGapMs = 0;
    qint64 startSignalGapMs = 0;  // during band starts, to another client
    qint64 startSaltMs = 0;       // a newcomer's, during band starts
    double signalBusShare = 0;    // of the time counted
    double rdsBusShare = 0;
};

double rdsAlone(const char* adapter, double stepMs, double seconds) {
    bench::BoardBehind behind(adapter);
    modes::RdsSetup setup;
    setup.paceOf = bench::paceAt(stepMs);
    setup.channel = {receiver::Band::Fm, 9140};
    setup.seconds = seconds;
    const modes::RdsReading r = modes::runRds(behind.line(), setup);
    return r.seconds > 0 ? static_cast<double>(r.groups) / r.seconds : 0;
}

// The band starts (M1, then M0) asked by `a` while `b` counts the signal, and a newcomer's salt.
void bandStarts(Client& a, Client& b, std::uint16_t port, Figures& f) {
    for (const char* band : {"M1", "M0"}) {
        const qint64 from = b.clock.elapsed();
        a.socket->write(std::string(band) + "\n");
        pump(20);  // the start under way
        Client newcomer(port);
        pump(3000, [&] { return !newcomer.lines.empty(); });
        f.startSaltMs = std::max(f.startSaltMs, newcomer.lines.empty()
                                                     ? qint64{3000}
                                                     : newcomer.lines.front().first);
        b.waitFor(band[1] == '1' ? "T549" : "T88000", 5000, from);
        pump(500);
        f.startSignalGapMs = std::max(f.startSignalGapMs, b.longestSignalGap(from, b.clock.elapsed()));
    }
}

Figures measure(const char* adapter, double stepMs, double seconds) {
    Figures f;
    bench::BoardBehind behind(adapter);
    receiver::PortSession session(behind.line(), {bench::BoardBehind::kPort},
                                  bench::paceAt(stepMs));
    session.holdBusPriority();  // as the program holds it (and --rds does)
    modes::xdr::XdrTuner tuner(session);
    std::string why;
    if (!tuner.start(why)) std::fprintf(stderr, "no start: %s\n", why.c_str());
    modes::xdr::ServerSettings settings;
    settings.port = 0;
    settings.password = kPassword;
    modes::xdr::XdrServer server(tuner, settings);
    if (!server.listen(why)) std::fprintf(stderr, "no listen: %s\n", why.c_str());
    Client a(server.serverPort());
    Client b(server.serverPort());
    if (!a.login() || !b.login()) return f;
    a.socket->write("T91400\n");
    a.waitFor("T91400", 10000);
    pump(3000);  // RDS set up, the FIFO emptied
    const qint64 from = b.clock.elapsed();
    const modes::xdr::TunerBus::Counts before = server.counts();
    pump(static_cast<qint64>(seconds * 1000));
    const qint64 to = b.clock.elapsed();
    const double s = static_cast<double>(to - from) / 1000;
    f.signalBusShare = os::secondsOfNs(server.counts().signalBusNs - before.signalBusNs) / s;
    f.rdsBusShare = os::secondsOfNs(server.counts().rdsBusNs - before.rdsBusNs) / s;
    f.signalPerS = static_cast<double>(b.count('S', from, to)) / s;
    f.groupsPerS = static_cast<double>(b.count('R', from, to)) / s;
    f.longestSignalGapMs = b.longestSignalGap(from, to);
    for (int k = 0; k < 5; ++k) {
        pump(700 + 113 * k);
        char y[8];
        std::snprintf(y, sizeof y, "Y%d", 40 + k);
        const qint64 asked = a.clock.elapsed();
        a.socket->write(std::string(y) + "\n");
        const qint64 answered = a.waitFor(y, 10000, asked);
        f.longestCommandMs = std::max(f.longestCommandMs, answered < 0 ? 10000 : answered - asked);
    }
    bandStarts(a, b, server.serverPort(), f);
    f.aloneGroupsPerS = rdsAlone(adapter, stepMs, seconds);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    const std::string only = argc > 2 ? argv[2] : "";
    int status = 0;
    std::printf(
        "| adapter | step ms | signal /s | groups /s | --rds alone /s | of it | bus: signal, RDS "
        "| longest command ms | longest signal gap ms | band start: longest gap ms | band start: "
        "salt ms |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    struct Row {
        const char* name;
        bool bitBang;
        bool judged;
        bool builtIn;
    };
    std::vector<Row> rows;
    for (const line::AdapterProfile& a : line::kAdapterProfiles) {
        if (a.cts == line::CtsReport::AlwaysOn) continue;  // reads nothing
        rows.push_back({a.name, false,
                        !(a.cts == line::CtsReport::Cached && a.ctsPollNs > 5'000'000),
                        a.lineCallNs == 0});
    }
    for (const line::BitBangAdapter& a : line::kBitBangAdapters) rows.push_back({a.name, true, true, false});
    for (const Row& row : rows) {
        if (!only.empty() && only != row.name) continue;
        const double probed = bench::recommendedStep(row.name);
        std::vector<double> steps;
        if (!row.bitBang) steps.push_back(line::kStandardStepMs);
        if (probed != line::kStandardStepMs || row.bitBang) steps.push_back(probed);
        for (const double step : steps) {
            const Figures f = measure(row.name, step, seconds);
            const double share = f.aloneGroupsPerS > 0 ? f.groupsPerS / f.aloneGroupsPerS : 0;
            // A band start's gaps under 300 ms where the signal's own beat allows it; where one
            // signal read costs so much that the steady gap is longer (USB adapters), a band
            // start may not make it much worse.
            const double startGapGoal =
                std::max(300.0, 1.25 * static_cast<double>(f.longestSignalGapMs));
            const bool start = static_cast<double>(f.startSignalGapMs) < startGapGoal &&
                               f.startSaltMs <= 100;
            const double sent = 1000.0 / rds::kGroupMs;
            const bool met =
                start && (row.bitBang ? f.longestCommandMs <= 300 && f.signalPerS >= 15 &&
                                            f.groupsPerS >= sent - 0.2
                                      : f.longestCommandMs <= (row.builtIn ? 300 : 1000) &&
                                            f.signalPerS >= 2 && share >= 0.5);
            if (row.judged && !met) status = 1;
            std::printf("| %s | %g | %.1f | %.2f | %.2f | %.0f %% | %.0f %%, %.0f %% | %lld | %lld | "
                        "%lld | %lld |%s\n",
                        row.name, step, f.signalPerS, f.groupsPerS, f.aloneGroupsPerS,
                        share * 100, f.signalBusShare * 100, f.rdsBusShare * 100,
                        static_cast<long long>(f.longestCommandMs),
                        static_cast<long long>(f.longestSignalGapMs),
                        static_cast<long long>(f.startSignalGapMs),
                        static_cast<long long>(f.startSaltMs),
                        !row.judged ? " (not judged)" : met ? "" : " MISSED");
            std::fflush(stdout);
        }
    }
    return status;
}
