// The bench on the simulated receiver board, in real time: no serial port, no hardware.
#include "app/command_line.h"
#include "app/program.h"
#include "line/adapters.h"
#include "sim/board_faults.h"
#include "sim/sim_board.h"

int main(int argc, char* argv[]) {
    std::vector<std::string> adapters;
    for (const line::AdapterProfile& a : line::kAdapterProfiles) adapters.emplace_back(a.name);
    const app::CommandLine commandLine = app::parseCommandLine(
        {app::Program::Simulated, sim::boardFaultNames(), adapters}, app::argumentsOf(argc, argv));
    if (commandLine.exitStatus) return app::stopWith(commandLine);

    sim::BoardConfig config;
    config.clock = sim::SimClock::Mode::RealTime;
    sim::applyBoardFault(commandLine.options.boardFault.toStdString(), config);
    if (const line::AdapterProfile* a =
            line::adapterNamed(commandLine.options.adapter.toStdString())) {
        config.adapter = *a;
    }
    if (commandLine.options.mwCoilUh > 0) config.coils.mwUh = commandLine.options.mwCoilUh;
    const std::set<int> attached = config.ports;
    sim::SimBoard board(config);
    const auto deviceOf = [attached](int port) {
        return attached.count(port) ? std::string("simulated board")
                                    : std::string("nothing attached");
    };
    const line::AdapterProfile& adapter = config.adapter;
    const app::Backend backend{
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
    return app::runProgram(argc, argv, "i2c-bench-sim", commandLine.options, backend);
}
