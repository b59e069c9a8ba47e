#pragma once

#include <cstdint>

#include "line/line_interface.h"
#include "os/time_units.h"
#include "receiver/commands.h"

namespace receiver {

// When to stop asking the chip whether it has finished (a command's CTS, a tune's STCINT): once
// the time allowed has passed on the line's clock and at least kPollsBeforeGivingUp polls began
// after the chip could have finished. On a port whose poll outlasts the time allowed (a USB
// adapter behind a hub, a busy machine) one poll would decide, and a chip that finishes a little
// late would be written off unasked.
class PollBound {
  public:
    // `untilNs`: the time allowed ends; `finishedNs`: the chip can have finished by then.
    PollBound(const line::LineInterface& line, std::int64_t untilNs, std::int64_t finishedNs)
        : line_(line), untilNs_(untilNs), finishedNs_(finishedNs) {}

    // Call as each poll begins.
    void pollBegins() {
        if (line_.nowNs() >= finishedNs_) ++pollsSinceFinished_;
    }
    bool passed() const {
        return line_.nowNs() >= untilNs_ && pollsSinceFinished_ >= kPollsBeforeGivingUp;
    }

    static constexpr int kPollsBeforeGivingUp = 3;

  private:
    const line::LineInterface& line_;
    std::int64_t untilNs_;
    std::int64_t finishedNs_;
    int pollsSinceFinished_ = 0;
};

// The wait for CTS after a command sent now: `boundMs`, and three polls after the slowest
// command (POWER_UP) can have ended.
inline PollBound clearToSendBound(const line::LineInterface& line,
                                  double boundMs = si4735::kClearToSendBoundMs) {
    const std::int64_t startNs = line.nowNs();
    return PollBound(line, startNs + os::nsOfMs(boundMs),
                     startNs + os::nsOfMs(si4735::kSlowestCommandMs));
}

}  // namespace receiver
