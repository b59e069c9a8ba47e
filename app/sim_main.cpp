// The bench on the simulated receiver board, in real time: no serial port, no hardware.
#include "app/board_options.h"
#include "app/command_line.h"
#include "app/program.h"

#include <optional>

#include "line/adapters.h"
#include "sim/board_faults.h"
#include "sim/ftdi_chip.h"
#include "sim/sim_board.h"

int main(int argc, char* argv[]) {
    const std::vector<app::ProgramOption> own = app::boardOptions();
    const app::CommandLine commandLine =
        app::parseCommandLine({app::Program::Simulated, own}, app::argumentsOf(argc, argv));
    // A set exit status means the parse has already settled the outcome, so no board is built.
    if (commandLine.exitStatus) return app::stopWith(commandLine);
    const modes::Options& options = commandLine.options;

    sim::BoardConfig config;
    config.clock = sim::SimClock::Mode::RealTime;
    sim::applyBoardFault(options.value("board-fault").toStdString(), config);
    // A name that is no serial adapter leaves the default profile in place; the same option is
    // looked up again below among the bit-bang adapters.
    if (const line::AdapterProfile* a =
            line::adapterNamed(options.value("adapter").toStdString())) {
        config.adapter = *a;
    }
    if (!options.value("mw-coil").isEmpty())
        config.coils.mwUh = options.value("mw-coil").toDouble();
    // Kept as a copy, which the callbacks below capture by value.
    const std::set<int> attached = config.ports;
    sim::SimBoard board(config);
    // An FTDI chip in bit-bang between the program and the board, driven as a real one is.
    const line::BitBangAdapter* bitBang =
        line::bitBangAdapterNamed(options.value("adapter").toStdString());
    std::optional<sim::BitBangBoard> ftdi;
    // The chip's model sits on the lowest attached port, as the set is ordered: with ports 2 and 5
    // it would be 2. The set must not be empty here. Being declared after the board it drives, the
    // model is also destroyed before it.
    if (bitBang) ftdi.emplace(board, *line::ftdiChipNamed(bitBang->chip), *attached.begin());
    // The cast gives both branches one common type, so that the reference binds to the chip's line
    // or to the board itself.
    line::LineInterface& line = ftdi ? static_cast<line::LineInterface&>(ftdi->line) : board;
    modes::PortSettings settings(modes::PortSettings::Store::SimulatedBoard);
    const auto deviceOf = [attached](int port) {
        return attached.count(port) ? std::string("simulated board")
                                    : std::string("nothing attached");
    };
    // A reference and not a copy: the backend's callback gives out its address, so `config` has to
    // live until the program has run.
    const line::AdapterProfile& adapter = bitBang ? line::kFtdiBitBang : config.adapter;
    const modes::Backend backend{
        line,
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
        {},
        &settings};
    return app::runProgram(argc, argv, "i2c-bench-sim", commandLine, backend);
}
