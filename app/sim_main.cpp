// The bench on the simulated receiver board, in real time: no serial port, no hardware.
#include "app/options.h"
#include "app/program.h"
#include "sim/sim_board.h"

int main(int argc, char* argv[]) {
    const app::CommandLine commandLine =
        app::parseCommandLine(app::Program::Simulated, app::argumentsOf(argc, argv));
    if (commandLine.exitStatus) return app::stopWith(commandLine);

    sim::BoardConfig config;
    config.clock = sim::SimClock::Mode::RealTime;
    switch (commandLine.options.fault) {
        case app::BoardFault::None:
            break;
        case app::BoardFault::NoChip:
            config.chipFitted = false;
            break;
        case app::BoardFault::CtsNotWired:
            config.cts = sim::CtsWiring::NotWired;
            break;
        case app::BoardFault::CtsStuckOn:
            config.cts = sim::CtsWiring::StuckOn;
            break;
        case app::BoardFault::ResetHeld:
            config.resetHeld = true;
            break;
    }
    sim::SimBoard board(config);
    app::Backend backend{board, [&board] { return board.clock().nowNs(); },
                         [](int port) { return "simulated board on COM" + std::to_string(port); }};
    return app::runProgram(argc, argv, "i2c-bench-sim", commandLine.options, backend);
}
