#pragma once

#include "modes/common/mode.h"

namespace modes {

// --rds FM:FREQ [COMn]: the station's RDS, live or as JSON lines or hex; --rds-decode FILE|-:
// hex lines into JSON lines, no port.
const ModeRow& rdsMode();

}  // namespace modes
