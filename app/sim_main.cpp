// The bench on the simulated receiver board, in real time: no serial port, no hardware.
#include <cmath>

#include "app/command_line.h"
#include "app/program.h"
#include "line/adapters.h"
#include "sim/board_faults.h"
#include "sim/sim_board.h"

namespace {

QString joined(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& n : names) list << QString::fromStdString(n);
    return list.join(QStringLiteral(", "));
}

// The board's own options: what it is built with.
std::vector<app::ProgramOption> boardOptions() {
    std::vector<std::string> adapters;
    for (const line::AdapterProfile& a : line::kAdapterProfiles) adapters.emplace_back(a.name);
    const QString faults = joined(sim::boardFaultNames());
    const QString adapterNames = joined(adapters);
    return {
        {"board-fault", "fault", QStringLiteral("Build the board with a fault: ") + faults + u'.',
         [faults](const QString& v) {
             sim::BoardConfig probe;
             if (sim::applyBoardFault(v.toStdString(), probe)) return std::string();
             return "--board-fault takes one of: " + faults.toStdString();
         }},
        {"mw-coil", "uH",
         QStringLiteral("The simulated board's medium-wave coil, in uH (620 unless given)."),
         [](const QString& v) {
             bool number = false;
             const double uh = v.toDouble(&number);
             if (number && uh >= 1 && uh <= 100000) return std::string();
             return std::string("--mw-coil takes a coil from 1 to 100000 uH");
         }},
        {"adapter", "name",
         QStringLiteral("The serial adapter between the bench and the simulated board, as its "
                        "driver behaves (line-call time, CTS read fresh, cached or never, the "
                        "break): ") +
             adapterNames + QStringLiteral(" (16550 unless given)."),
         [adapterNames](const QString& v) {
             if (line::adapterNamed(v.toStdString())) return std::string();
             return "--adapter takes one of: " + adapterNames.toStdString();
         }},
    };
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<app::ProgramOption> own = boardOptions();
    const app::CommandLine commandLine =
        app::parseCommandLine({app::Program::Simulated, own}, app::argumentsOf(argc, argv));
    if (commandLine.exitStatus) return app::stopWith(commandLine);
    const modes::Options& options = commandLine.options;

    sim::BoardConfig config;
    config.clock = sim::SimClock::Mode::RealTime;
    sim::applyBoardFault(options.value("board-fault").toStdString(), config);
    if (const line::AdapterProfile* a =
            line::adapterNamed(options.value("adapter").toStdString())) {
        config.adapter = *a;
    }
    if (!options.value("mw-coil").isEmpty())
        config.coils.mwUh = options.value("mw-coil").toDouble();
    const std::set<int> attached = config.ports;
    sim::SimBoard board(config);
    const auto deviceOf = [attached](int port) {
        return attached.count(port) ? std::string("simulated board")
                                    : std::string("nothing attached");
    };
    const line::AdapterProfile& adapter = config.adapter;
    const modes::Backend backend{
        board,
        [&board] { return board.clock().nowNs(); },
        deviceOf,
        [&adapter, attached](int port) { return attached.count(port) ? &adapter : nullptr; },
        [attached] {
            std::vector<std::string> lines;
            for (int port : attached) {
                lines.push_back("simulated        COM" + std::to_string(port) +
                                "  the simulated receiver board (i2c-bench-sim has no other port)");
            }
            return lines;
        },
        "net.si4735bench.I2cBenchSim",
        {}};
    return app::runProgram(argc, argv, "i2c-bench-sim", commandLine, backend);
}
