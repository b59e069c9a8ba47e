#pragma once

#include <optional>

#include "os/process_priority.h"

namespace os {

// RealtimeKit (org.freedesktop.RealtimeKit1 on the system bus), as PipeWire and PulseAudio ask
// it: it makes a thread of an ordinary account real-time, within the priority and the run
// without a blocking call it allows, or raises its nice value. Where there is no system bus or
// no RealtimeKit on it, it grants nothing. What it allows is asked once.
class RealtimeKit final : public PriorityBroker {
  public:
    int maxRealtimePriority() override;
    std::int64_t rttimeMaxUs() override;
    int minNice() override;
    bool makeRealtime(std::int64_t thread, int priority) override;
    bool makeHighPriority(std::int64_t thread, int nice) override;

  private:
    struct Allowed {
        int maxRealtimePriority = 0;
        std::int64_t rttimeMaxUs = 0;
        int minNice = 0;
    };
    const Allowed& allowed();
    std::optional<Allowed> allowed_;
};

}  // namespace os
