// The bench on the simulated receiver board, in real time: no serial port, no hardware.
#include "app/options.h"
#include "app/program.h"
#include "sim/board_faults.h"
#include "sim/sim_board.h"

int main(int argc, char* argv[]) {
    const app::CommandLine commandLine = app::parseCommandLine(
        {app::Program::Simulated, sim::boardFaultNames()}, app::argumentsOf(argc, argv));
    if (commandLine.exitStatus) return app::stopWith(commandLine);

    sim::BoardConfig config;
    config.clock = sim::SimClock::Mode::RealTime;
    sim::applyBoardFault(commandLine.options.boardFault.toStdString(), config);
    if (commandLine.options.mwCoilUh > 0) config.coils.mwUh = commandLine.options.mwCoilUh;
    const std::set<int> attached = config.ports;
    sim::SimBoard board(config);
    const auto deviceOf = [attached](int port) {
        return attached.count(port) ? std::string("simulated board")
                                    : std::string("nothing attached");
    };
    const app::Backend backend{
        board,
        [&board] { return board.clock().nowNs(); },
        deviceOf,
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
