/*
 * Converts between port numbers and COM texts, and opens the first port in a list that works,
 * leaving its bus idle.
 */
#include "line/port_text.h"

#include <cctype>

#include "line/i2c_bus.h"
#include "line/read_back.h"

namespace line {

std::optional<int> portNumber(std::string_view portText) {
    // "COMn" with n one digit, then the end of the text or the ':' of the mode part.
    if (portText.size() < 4) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        const char expected = "COM"[i];
        if (std::toupper(static_cast<unsigned char>(portText[i])) != expected) return std::nullopt;
    }
    // A character below '0' gives a negative number, which the range check refuses along with 0.
    const int n = portText[3] - '0';
    if (n < 1 || n > kPortCount) return std::nullopt;
    if (portText.size() > 4 && portText[4] != ':') return std::nullopt;
    return n;
}

std::optional<int> portOfName(std::string_view name) {
    // The size check refuses a mode part: "COM2:9600" is a port text but no name.
    return name.size() == 4 ? portNumber(name) : std::nullopt;
}

std::string portName(int port) {
    return "COM" + std::to_string(port);
}

std::vector<int> portsToTry(std::optional<int> named) {
    if (named) return {*named};
    return {2, 1};
}

std::string portOpenText(int port) {
    return portName(port) + ":9600,N,8,1";
}

int openFirstPort(LineInterface& line, const std::vector<int>& ports) {
    for (int port : ports) {
        if (line.OPENCOM(portOpenText(port).c_str()) != 0) {
            // Measured first, because I2cBus asks the line for its read-back delay on every run.
            measureReadBack(line);
            I2cBus(line).i2cStop();
            return port;
        }
    }
    return 0;
}

}  // namespace line
