// The bench on the simulated receiver board, in real time: no serial port, no hardware.
#include "app/options.h"
#include "app/run_window.h"
#include "sim/sim_board.h"

int main(int argc, char* argv[]) {
    const app::CommandLine commandLine =
        app::parseCommandLine(app::Program::Simulated, app::argumentsOf(argc, argv));
    if (commandLine.exitStatus) return app::stopWith(commandLine);

    sim::BoardConfig config;
    config.clock = sim::SimClock::Mode::RealTime;
    config.vcdPath = commandLine.options.vcdPath.toStdString();
    sim::SimBoard board(config);
    const int status = app::runWindow(argc, argv, "i2c-bench-sim", board);
    board.finishTrace();
    return status;
}
