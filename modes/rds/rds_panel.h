#pragma once

#include <string>
#include <vector>

#include "modes/rds/rds_reading.h"
#include "rds/decoder.h"

namespace modes {

// The live panel on a terminal, a line each: the station (PI, PS, PTY, TP/TA), its RadioText,
// clock and AFs, and the reception (groups a second, overflows, block error rate, sync).
std::vector<std::string> rdsPanel(const rds::Station& station, const RdsReading& reading,
                                  int columns);

// One line for standard error at the end: "812 groups in 71.3 s (11.4 a second), 0 overflows,
// block errors 0.4 %".
std::string rdsSummary(const RdsReading& reading);

}  // namespace modes
