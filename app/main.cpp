// The bench on a real serial port. COM1..COM4 are the platform's first four serial devices
// unless --port moves one of them, e.g. --port COM2=/dev/ttyUSB0 for a USB adapter.
#include <chrono>

#include "app/options.h"
#include "app/program.h"
#include "line/serial_line.h"

int main(int argc, char* argv[]) {
    const app::CommandLine commandLine =
        app::parseCommandLine(app::Program::RealPort, app::argumentsOf(argc, argv));
    if (commandLine.exitStatus) return app::stopWith(commandLine);

    const line::SerialLine::PortMap& ports = commandLine.options.ports;
    line::SerialLine serial(ports);
    app::Backend backend{
        serial,
        [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        },
        [&ports](int port) { return ports[static_cast<std::size_t>(port - 1)].toStdString(); }};
    return app::runProgram(argc, argv, "i2c-bench", commandLine.options, backend);
}
