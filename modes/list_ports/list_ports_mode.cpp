/*
 * Copies the backend's port listing to the context's output stream, one entry to a line, and ends
 * with status 0 even when the list is empty.
 */
#include "modes/list_ports/list_ports_mode.h"

#include <ostream>

namespace modes {
namespace {

int runListPortsMode(ModeContext& c) {
    for (const std::string& line : c.backend.listPorts()) c.out << line << '\n';
    c.out << std::flush;
    return 0;
}

}  // namespace

// The row is built on the first call and lives until the program ends, so the reference stays
// valid.
const ModeRow& listPortsMode() {
    static const ModeRow row{
        .option = "list-ports",
        .help =
            "No window: list the serial ports of this system with what is known of them "
            "(device, stable /dev/serial/by-id name, description, maker, serial number, USB "
            "vendor:product, driver and what the adapter means for the bench) and the COMn "
            "each is mapped to now.",
        .toolkit = noToolkit,
        .positional = ModeRow::Positional::None,
        .run = runListPortsMode,
        .onBus = false};
    return row;
}

}  // namespace modes
