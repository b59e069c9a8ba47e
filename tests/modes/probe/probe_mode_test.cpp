// The probe as its mode runs it, in-process on the simulated board (virtual clock): what it
// keeps of the port for --bus-step auto, and when it keeps nothing.
#include "modes/probe/probe_mode.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <sstream>

#include "sim/sim_board.h"

namespace {

// The probe of COM2 with `edges`, its port kept for later starts or not: what ports.ini holds
// for its step afterwards ("" where nothing).
QString probedStepKept(sim::BusEdges edges, bool portKept) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ports.ini"));
    modes::PortSettings settings(file);
    sim::BoardConfig config;
    config.edges = edges;
    sim::SimBoard board(config);
    modes::Options options;
    modes::Backend backend{board,
                           [&board] { return board.clock().nowNs(); },
                           [](int) { return std::string("simulated board"); },
                           [](int) { return static_cast<const line::AdapterProfile*>(nullptr); },
                           [] { return std::vector<std::string>{}; },
                           "net.si4735bench.I2cBenchSim",
                           {},
                           &settings,
                           [portKept](int) { return portKept; }};
    std::ostringstream out;
    std::ostringstream err;
    modes::ModeContext context{"i2c-bench-sim",      options, board, backend,
                               [] { return false; }, out,     err};
    modes::probeMode().run(context);
    QString error;
    EXPECT_TRUE(settings.sync(error));
    return QSettings(file, QSettings::IniFormat)
        .value(QStringLiteral("probedStep/COM2"))
        .toString();
}

TEST(ProbeMode, KeepsTheStepItRecommendsWhereThePortIsKept) {
    EXPECT_EQ(probedStepKept({}, true), QStringLiteral("0.01"));
    EXPECT_EQ(probedStepKept({}, false), QString()) << "a device for this run alone";
}

}  // namespace
