#pragma once

#include "modes/common/mode.h"

namespace modes {

// --rds FM:FREQ [COMn]: the station's RDS, live or as JSON lines or hex.
const ModeRow& rdsMode();
// --rds-decode FILE|-: hex lines into JSON lines, no port.
const ModeRow& rdsDecodeMode();

}  // namespace modes
