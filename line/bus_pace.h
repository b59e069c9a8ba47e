#pragma once

#include <array>
#include <cmath>
#include <optional>

namespace line {

// The standard pace: the wait after every line change (the step) and the pause after each
// acknowledge clock, ms. They hold on any board, whatever its cables; a board with short edges
// and a port that switches a line in microseconds take a far shorter step (--probe finds it).
inline constexpr double kStandardStepMs = 0.2;
inline constexpr double kStandardAckPauseMs = 2.2;
// No step is taken shorter than this, ms: below a microsecond a wait is only the call's own time.
inline constexpr double kShortestStepMs = 0.001;

// The bus's pace, a value the bus master is made with: the step and, in the same proportion, the
// acknowledge pause. Made only from a step the bus can take, kShortestStepMs to the standard one.
class BusPace {
  public:
    // The standard pace.
    constexpr BusPace() = default;
    // The pace of `stepMs`; nothing for a step out of range (or no number at all).
    static constexpr std::optional<BusPace> ofStep(double stepMs) {
        if (!(stepMs >= kShortestStepMs && stepMs <= kStandardStepMs)) return std::nullopt;
        return BusPace(stepMs);
    }

    constexpr double stepMs() const { return stepMs_; }
    // Exactly the standard 2.2 ms at the standard step.
    constexpr double ackPauseMs() const {
        return kStandardAckPauseMs * (stepMs_ / kStandardStepMs);
    }
    // Frames no longer outlast the chip's work on the frame before (a property takes 10 ms):
    // the receiver asks for CTS before each command.
    constexpr bool fasterThanStandard() const { return stepMs_ < kStandardStepMs; }

    constexpr bool operator==(const BusPace&) const = default;

  private:
    constexpr explicit BusPace(double stepMs) : stepMs_(stepMs) {}
    double stepMs_ = kStandardStepMs;
};

// The steps the probe tries, from the standard one down, ms.
inline constexpr std::array<double, 6> kTriedStepsMs{0.2, 0.1, 0.05, 0.02, 0.01, 0.005};

}  // namespace line
