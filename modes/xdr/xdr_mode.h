#pragma once

#include "modes/common/mode.h"

namespace modes {

// --xdr-server [ADDR:]PORT: the bench as a tuner for FM-DX clients.
const ModeRow& xdrServerMode();

}  // namespace modes
