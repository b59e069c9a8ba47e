// The bench on a real serial port. COM1..COM4 are the platform's first four serial devices
// unless --port moves one of them, e.g. --port COM2=/dev/ttyUSB0 for a USB adapter.
#include "app/options.h"
#include "app/run_window.h"
#include "line/serial_line.h"

int main(int argc, char* argv[]) {
    const app::CommandLine commandLine =
        app::parseCommandLine(app::Program::RealPort, app::argumentsOf(argc, argv));
    if (commandLine.exitStatus) return app::stopWith(commandLine);

    line::SerialLine serial(commandLine.options.ports);
    return app::runWindow(argc, argv, "i2c-bench", serial);
}
