// RDS groups a second read by the window's RDS line (a bus step an idle turn of the event loop)
// against --rds (the same reader run straight), on the simulated board in real time, on the same
// port and at the same pace: the standard pace on a built-in UART and behind an FTDI adapter,
// and the probe's step on a built-in UART.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "bench_board.h"
#include "line/adapters.h"
#include "modes/rds/rds_reading.h"
#include "sim/sim_board.h"
#include "window/main_window.h"
#include "window/message_box.h"
#include "window/rds_line.h"

namespace {

constexpr int kChannel = 9140;

struct Case {
    const char* name;
    const line::AdapterProfile* adapter;
    double stepMs;
};

double modeRate(const Case& c, double seconds) {
    sim::SimBoard board(bench::boardBehind(*c.adapter));
    modes::RdsSetup setup;
    setup.paceOf = bench::paceAt(c.stepMs);
    setup.channel = {receiver::Band::Fm, kChannel};
    setup.seconds = seconds;
    const modes::RdsReading r = modes::runRds(board, setup);
    return r.seconds > 0 ? static_cast<double>(r.groups) / r.seconds : 0;
}

double windowRate(const Case& c, double seconds) {
    sim::SimBoard board(bench::boardBehind(*c.adapter));
    window::MainWindow w(board, bench::paceAt(c.stepMs));
    w.load();
    w.show();
    w.rdsLine()->setOn(true);
    w.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    w.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QString::number(kChannel));
    w.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, &QApplication::quit);
    QApplication::exec();
    const receiver::RdsCounts& n = w.rdsLine()->counts();
    return n.seconds > 0 ? static_cast<double>(n.groups) / n.seconds : 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    window::setMessageHandler([](QWidget*, const QString& text, const QString&) {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
    });
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    const Case cases[] = {
        {"built-in UART, standard pace", &line::kBuiltInUart, line::kStandardStepMs},
        {"built-in UART, 0.01 ms", &line::kBuiltInUart, 0.01},
        {"ftdi, standard pace", line::adapterNamed("ftdi"), line::kStandardStepMs},
    };
    std::printf("groups a second over %.0f s on FM:%.2f, --rds and the window's RDS line\n",
                seconds, kChannel / 100.0);
    std::printf("%-30s %8s %8s %8s\n", "port and pace", "--rds", "window", "of it");
    int status = 0;
    for (const Case& c : cases) {
        const double mode = modeRate(c, seconds);
        const double shown = windowRate(c, seconds);
        const double share = mode > 0 ? 100.0 * shown / mode : 0;
        std::printf("%-30s %8.2f %8.2f %7.1f%%\n", c.name, mode, shown, share);
        if (share < 90) status = 1;
    }
    return status;
}
