// The tuner server as a client sees it: signal lines and RDS groups a second on the simulated
// board (its clock real time) at the standard pace and at the probe's, one logged-in client on
// loopback, and how many of the station's groups the chip's FIFO lost. Run it in a network
// namespace of its own: unshare -n sh -c 'ip link set lo up; build/bench/xdr_bench [SECONDS]'.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "modes/xdr/xdr_lines.h"
#include "modes/xdr/xdr_login.h"
#include "modes/xdr/xdr_server.h"
#include "modes/xdr/xdr_tuner.h"
#include "receiver/port_session.h"
#include "sim/sim_board.h"

namespace {

struct Figures {
    double signalLines = 0;  // lines a second
    double groups = 0;
    std::int64_t overflows = 0;
};

Figures measure(double stepMs, double seconds) {
    sim::BoardConfig config;
    config.clock = sim::SimClock::Mode::RealTime;
    sim::SimBoard board(config);
    receiver::PortSession session(board, {2}, receiver::paceAlways(*line::BusPace::ofStep(stepMs)));
    modes::xdr::XdrTuner tuner(session);
    std::string why;
    if (!tuner.start(why)) std::fprintf(stderr, "no start: %s\n", why.c_str());
    modes::xdr::ServerSettings settings;
    settings.port = 0;
    settings.password = "bench";
    modes::xdr::XdrServer server(tuner, settings);
    if (!server.listen(why)) std::fprintf(stderr, "no listen: %s\n", why.c_str());

    std::unique_ptr<modes::xdr::TcpConnection> client = modes::xdr::TcpConnection::connectTo(
        modes::xdr::IpAddress::loopback(), server.serverPort(), why);
    if (!client) {
        std::fprintf(stderr, "no connection: %s\n", why.c_str());
        return {};
    }
    std::string in;
    Figures f;
    bool counting = false;
    std::string salt;
    client->onData = [&](std::string_view data) {
        in += data;
        for (std::size_t end; (end = in.find('\n')) != std::string::npos; in.erase(0, end + 1)) {
            if (salt.empty()) salt = in.substr(0, end);
            if (!counting) continue;
            if (in[0] == 'S' && end > 1) ++f.signalLines;
            if (in[0] == 'R') ++f.groups;
        }
    };
    const auto run = [](qint64 ms, const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && !done())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    run(3000, [&] { return !salt.empty(); });
    const std::string login = modes::xdr::loginHash(salt, "bench") + "\nx\nT91400\n";
    client->write(login);
    run(2000, [] { return false; });  // the tune and the FIFO emptied
    const std::int64_t overflowsBefore = tuner.rds().counts().overflows;
    counting = true;
    run(static_cast<qint64>(seconds * 1000), [] { return false; });
    f.signalLines /= seconds;
    f.groups /= seconds;
    f.overflows = tuner.rds().counts().overflows - overflowsBefore;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    std::printf(
        "| pace | signal lines a second | RDS groups a second (the station sends 11.4) | "
        "FIFO overflows |\n|---|---|---|---|\n");
    for (const double step : {0.2, 0.01}) {
        const Figures f = measure(step, seconds);
        std::printf("| %s | %.1f | %.2f | %lld |\n", step == 0.2 ? "standard (0.2 ms)" : "0.01 ms",
                    f.signalLines, f.groups, static_cast<long long>(f.overflows));
    }
    return 0;
}
