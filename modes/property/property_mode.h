#pragma once

#include "modes/common/mode.h"

namespace modes {

// --get-property P / --set-property P=V, as often as wanted, [--band FM|AM] [COMn].
const ModeRow& propertyMode();

}  // namespace modes
