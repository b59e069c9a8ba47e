#pragma once

#include <QString>

#include "receiver/band_startup.h"
#include "receiver/bands.h"
#include "window/controls.h"

namespace window {

// A band's start as its button runs it: where the bus did not hold a faster step, a box says so
// and the band starts again at the standard pace. What the (last) start heard of the chip.
receiver::StartAnswer runStart(Controls& c, receiver::BandStartup& startup, receiver::Band band);

// What the start heard, said: a box where it heard nothing of the chip ("FM", "AM" in `band`);
// where it heard the chip, the readouts still holding a failure from before are cleared, and so
// is what the frequency boxes said of one.
void sayStart(Controls& c, const QString& band, receiver::StartAnswer answer,
              const line::ReadBack& port);

}  // namespace window
