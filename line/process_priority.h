#pragma once

namespace line {

// The real-time priority the bus modes ask for while the bus runs (on Linux, SCHED_FIFO 10): above
// every ordinary process, below the kernel's own real-time threads.
inline constexpr int kBusRealtimePriority = 10;
// Asked for: the highest the OS has (the AM power-up frame).
inline constexpr int kHighestPriority = -1;

// Raises the calling thread/process to a real-time scheduling priority and puts it back
// afterwards. Where the OS grants less (an rtprio limit below the one asked for), it takes what
// it may; without any real-time right, the best nice value; silently. Objects restored in the
// reverse order of their raise nest: the AM power-up inside a bus mode's raise.
class ProcessPriority {
  public:
    ProcessPriority() = default;
    ~ProcessPriority();
    ProcessPriority(const ProcessPriority&) = delete;
    ProcessPriority& operator=(const ProcessPriority&) = delete;

    // A second raise() before restore() keeps the first saved state.
    void raise(int realtimePriority = kHighestPriority);
    void restore();  // harmless when not raised
    bool raised() const { return raised_; }

  private:
    bool raised_ = false;
    int savedPolicy_ = 0;
    int savedRtPriority_ = 0;
    int savedNice_ = 0;
    bool savedRealtime_ = false;
};

// What a port does for LineInterface::holdBusPriority: holds kBusRealtimePriority while any hold
// is on (holds nest: the read-back measured at the open, a bus mode's run), and on the last
// release also ends a power-up's raise that was cut short.
class BusPriorityHolds {
  public:
    void hold(bool on, ProcessPriority& powerUp) {
        if (on) {
            if (holds_++ == 0) priority_.raise(kBusRealtimePriority);
        } else if (holds_ > 0 && --holds_ == 0) {
            powerUp.restore();
            priority_.restore();
        }
    }

  private:
    int holds_ = 0;
    ProcessPriority priority_;
};

// Whether the calling thread runs at a real-time priority a ProcessPriority got for it.
bool realtimeGranted();
// At real-time priority, gives the rest of the machine the processor for a moment (about a
// tenth of a millisecond, slept): the bus master does so after every frame, so that nothing
// spins longer than one frame at a time and a watch left running leaves the desktop usable.
void yieldAtRealtime();

}  // namespace line
