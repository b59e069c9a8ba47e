#pragma once

#include <string>
#include <vector>

#include "serial/port_list.h"
#include "serial/serial_line.h"

namespace modes {

// One line per port: the device, the COMn mapped to it ("-" for none) and what is known of it,
// and below it what its adapter means for the bench where that is known; then a line for each
// COMn mapped to a device that is not there.
std::vector<std::string> portListing(const std::vector<serial::SerialPortRecord>& ports,
                                     const serial::SerialLine::PortMap& map);

}  // namespace modes
