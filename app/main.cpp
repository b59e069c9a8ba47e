// The bench on a real serial port. COM1..COM4 are the platform's first four serial devices
// unless --port moves one of them, e.g. --port COM2=/dev/ttyUSB0 for a USB adapter, which is then
// remembered for later starts.
#include <cstdio>

#include "app/command_line.h"
#include "app/port_devices.h"
#include "app/program.h"
#include "modes/list_ports/list_ports.h"
#include "serial/port_line.h"
#include "serial/port_list.h"

int main(int argc, char* argv[]) {
    const app::CommandLine commandLine =
        app::parseCommandLine({app::Program::RealPort, {}}, app::argumentsOf(argc, argv));
    if (commandLine.exitStatus) return app::stopWith(commandLine);

    app::PortSettings settings;
    const app::PortMapping ports = app::resolvePorts(commandLine.options.portAssignments, settings);
    if (!ports.errors.empty()) {
        for (const std::string& error : ports.errors) {
            std::fprintf(stderr, "i2c-bench: %s\n", error.c_str());
        }
        std::fprintf(stderr, "Try 'i2c-bench --help' for more information.\n");
        return 2;
    }
    std::vector<std::string> notes = ports.notes;
    QString error;
    if (!settings.sync(error)) notes.push_back(error.toStdString());
    notes.push_back(app::describePorts(ports));

    serial::PortLine serial(ports.map, serial::PortLine::toStandardError("i2c-bench"));
    const modes::Backend backend{
        serial,
        [&serial] { return serial.nowNs(); },
        [&ports](int port) { return ports.map[static_cast<std::size_t>(port - 1)].toStdString(); },
        [&serial](int port) { return serial.adapterOf(port); },
        [&ports] { return modes::portListing(serial::systemSerialPorts(), ports.map); },
        "net.si4735bench.I2cBench",
        notes,
        &settings,
        [&ports](int port) {
            return ports.origin[static_cast<std::size_t>(port - 1)] != app::PortOrigin::ThisRun;
        }};
    return app::runProgram(argc, argv, "i2c-bench", commandLine, backend);
}
