#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "serial/port_list.h"
#include "serial/serial_line.h"
#include "modes/common/options.h"
#include "modes/common/port_settings.h"

namespace app {

// The COMn mappings a user gave with --port are remembered with the rest of what the bench keeps
// of each port.
using modes::PortSettings;

// What a --port device names, looked at before anything is remembered: an absolute path, a
// path from here, or a bare name under /dev (on Windows a COMn name). A typing slip ("deafult"),
// a folder or a file is refused (error, with the nearest word where one is close). A device that
// is there and a serial port the system lists is remembered, by its stable name; one that is not
// there now, or no serial port (a pseudo-terminal), is used for this run alone (note says so).
struct ResolvedDevice {
    QString device;  // as it is to be used; empty where refused
    bool remember = false;
    std::string note;   // why it is not remembered
    std::string error;  // why it is refused
};
ResolvedDevice resolveDevice(const QString& given, const serial::DevicePlaces& places);

// Where a port's device comes from.
enum class PortOrigin {
    Default,     // the platform's own device for COMn
    Remembered,  // a mapping given at an earlier start
    Given,       // --port now, and remembered for later starts
    ThisRun,     // --port now, for this run alone
};
// How describePorts names it: "", "remembered", "given", "this run".
const char* originText(PortOrigin origin);

// The ports the real-port program uses and where each mapping comes from.
struct PortMapping {
    serial::SerialLine::PortMap map = serial::SerialLine::defaultPortMap();
    std::array<PortOrigin, line::kPortCount> origin{};
    std::vector<std::string> notes;   // what was remembered or forgotten now, for standard error
    std::vector<std::string> errors;  // --port devices refused: the program stops (status 2)
};

// The default devices, over them the remembered mappings, over those the --port assignments
// (COM2 = /dev/ttyUSB0, or COM2 = default), which are remembered (by their stable name) or
// forgotten for later starts (resolveDevice says which).
PortMapping resolvePorts(const std::vector<modes::PortAssignment>& assignments,
                         PortSettings& settings, const serial::DevicePlaces& places = {});

// One line naming the mapping in use: "ports: COM1 /dev/ttyS0, COM2 /dev/serial/by-id/usb-...
// (remembered), COM3 /dev/ttyS2, COM4 /dev/ttyS3".
std::string describePorts(const PortMapping& mapping);

}  // namespace app
