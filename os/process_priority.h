#pragma once

#include <cstdint>
#include <string>

namespace os {

// The real-time priority the bus modes ask for while the bus runs (on Linux, SCHED_FIFO 10): above
// every ordinary process, below the kernel's own real-time threads.
inline constexpr int kBusRealtimePriority = 10;
// Asked for: the highest the OS has (the AM power-up frame).
inline constexpr int kHighestPriority = -1;

// What a raise got.
struct PriorityGrant {
    enum class Kind {
        Normal,       // nothing above what it had
        Nice,         // a better nice value (`nice`)
        High,         // Windows: the high priority class, real-time not being allowed
        Realtime,     // real-time `realtimePriority` by the account's own right
        RealtimeKit,  // real-time `realtimePriority` through RealtimeKit
    } kind = Kind::Normal;
    int realtimePriority = 0;
    int nice = 0;
};
// In words, for a line after "priority: ": "real-time 10 through RealtimeKit", "nice -11",
// "normal: ask for the rtprio limit, see README".
std::string describe(const PriorityGrant& grant);

// Something outside the process that makes a thread real-time or raises its nice value where the
// account may not itself: RealtimeKit on a Linux desktop, asked over the system bus.
class PriorityBroker {
  public:
    virtual ~PriorityBroker() = default;
    // The highest real-time priority it grants (0: none, or it is not there).
    virtual int maxRealtimePriority() = 0;
    // The longest a real-time thread may run without a blocking call, us: RLIMIT_RTTIME's hard
    // limit must not be more.
    virtual std::int64_t rttimeMaxUs() = 0;
    // The best nice value it grants (0: none).
    virtual int minNice() = 0;
    virtual bool makeRealtime(std::int64_t thread, int priority) = 0;
    virtual bool makeHighPriority(std::int64_t thread, int nice) = 0;
};
// The broker a raise asks where the account's own rights give no real-time priority; nullptr:
// none (as on Windows). Set once at the program's start.
void setPriorityBroker(PriorityBroker* broker);

// A real-time thread that runs longer than `softUs` without a blocking call (a wait gone wrong)
// is put back to normal priority from a SIGXCPU handler, before the kernel's hard limit (`hardUs`)
// would kill the process: RLIMIT_RTTIME as RealtimeKit requires it. Armed for the calling
// thread until disarmed.
void armRealtimeWatchdog(std::int64_t softUs, std::int64_t hardUs);
void disarmRealtimeWatchdog();

// Raises the calling thread/process to a real-time scheduling priority and puts it back
// afterwards. Where the OS grants less (an rtprio limit below the one asked for), it takes what
// it may; without any real-time right, what the priority broker (RealtimeKit) grants; else the
// best nice value the account or the broker allows. Objects restored in the reverse order of
// their raise nest: the AM power-up inside a bus mode's raise.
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
    // What the last raise got.
    const PriorityGrant& grant() const { return grant_; }

  private:
    bool raised_ = false;
    PriorityGrant grant_;
    bool watchdogArmed_ = false;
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
    bool held() const { return holds_ > 0; }
    // What the hold in force got.
    const PriorityGrant& grant() const { return priority_.grant(); }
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

}  // namespace os
