#pragma once

#include <optional>
#include <string>

#include "receiver/receiver.h"

namespace receiver {

// Whether the bus holds at the receiver's pace on a chip that is powered up: GET_REV read three
// times and the same each time (and the same as `reference`, read at the standard step, where
// given), the volume written with a pattern of bits and read back, then set to `volumeAfter` and
// read back, and every frame acknowledged (no NAK in a write, the address in every read). Empty
// where it held; else what went wrong first, in one line. A step shorter than the board's edges
// misreads a bit that follows a different one, or loses the clock pulses: either shows here.
std::string paceTrial(Receiver& rx, const std::optional<ChipRevision>& reference, int volumeAfter);

// Where the receiver runs faster than standard: whether the bus holds at its step on COMn's
// powered-up chip (paceTrial, GET_REV held against one read at the standard step). Empty where
// it holds or runs at the standard pace; else one line for a person (port 0: "this port").
std::string paceFault(Receiver& rx, int port);

}  // namespace receiver
