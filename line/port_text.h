#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line/line_interface.h"
#include "line/port_names.h"

namespace line {

// Number of the port named by an open text such as "COM2:9600,N,8,1": 1..4, or nothing when the
// text names no port COM1..COM4. The mode after the colon is fixed at 9600 8N1 and not parsed.
std::optional<int> portNumber(std::string_view portText);

// "COMn" exactly (any case), n from 1 to kPortCount: n; nothing for anything else, a mode part
// ("COM2:9600") included.
std::optional<int> portOfName(std::string_view name);
// "COM2" for 2.
std::string portName(int port);

// The ports to try in order: the one named, or where none is, the window's COM2, then COM1.
std::vector<int> portsToTry(std::optional<int> named);

// The open text of COMn: "COM2:9600,N,8,1" for 2. The mode is always 9600 baud, 8N1.
std::string portOpenText(int port);

// Opens the first of `ports` (COM numbers) that opens: the window's COM2, then COM1, say,
// measures how its CTS follows SDA (measureReadBack) and brings the bus to idle on it. A serial
// port opens with DTR and RTS on, i.e. SDA and SCL both pulled low: a START sent from there
// changes nothing on the wire, so the first frame would go unframed. A STOP from there (the
// measurement leaves SCL low) releases SCL, then SDA while SCL is high. Gives the port's number,
// or 0 when none opened.
int openFirstPort(LineInterface& line, const std::vector<int>& ports);

}  // namespace line
