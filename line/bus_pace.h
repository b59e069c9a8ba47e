#pragma once

#include <array>

namespace line {

// The bus's pace: the wait after every line change (the step) and, in the same proportion, the
// pause after each acknowledge clock. The standard 0.2 ms and 2.2 ms hold on any board, whatever
// its cables; a board with short edges and a port that switches a line in microseconds take a
// far shorter step (--probe finds it).
inline constexpr double kStandardStepMs = 0.2;
inline constexpr double kStandardAckPauseMs = 2.2;

// The acknowledge pause at `stepMs`: exactly the standard 2.2 ms at the standard step.
constexpr double ackPauseMsAt(double stepMs) {
    return kStandardAckPauseMs * (stepMs / kStandardStepMs);
}

// The steps the probe tries, from the standard one down, ms.
inline constexpr std::array<double, 6> kTriedStepsMs{0.2, 0.1, 0.05, 0.02, 0.01, 0.005};
// No step is taken shorter than this, ms: below a microsecond a wait is only the call's own time.
inline constexpr double kShortestStepMs = 0.001;

// Whether the bus runs faster than standard: frames no longer outlast the chip's work on the
// frame before (a property takes 10 ms), so the receiver asks for CTS before each command.
constexpr bool fasterThanStandard(double stepMs) {
    return stepMs < kStandardStepMs;
}

}  // namespace line
