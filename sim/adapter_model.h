#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "line/adapters.h"

namespace sim {

// A serial adapter between the program and the board's wires, as its driver behaves
// (line::AdapterProfile): the time each request takes, what a CTS read reports, what a break
// does. It keeps no clock of its own: every call says when it happens.
class AdapterModel {
  public:
    // `phaseNs` sets where the adapter's status polls fall (a real one starts wherever it was
    // plugged in).
    explicit AdapterModel(const line::AdapterProfile& profile, std::int64_t phaseNs = 0);

    const line::AdapterProfile& profile() const { return *profile_; }
    std::int64_t lineCallNs() const { return profile_->lineCallNs; }
    std::int64_t ctsReadNs() const { return profile_->ctsReadNs; }

    // The CTS input as it stands on the wire from `nowNs` on (call it whenever it may change,
    // with times that never go back).
    void ctsPin(bool on, std::int64_t nowNs);
    // What the driver answers for CTS to a read made at `nowNs`.
    bool ctsReported(std::int64_t nowNs) const;
    // The time whose CTS level a read made at `nowNs` reports (a cached one reports the past).
    std::int64_t reportedAtNs(std::int64_t nowNs) const;
    // The CTS input as it stood at `atNs` (within the last second).
    bool pinAt(std::int64_t atNs) const;

    // A break switched on or off at `nowNs`. Refused: nothing happens. Simulated: on queues a
    // NUL byte whose bits hold TXD low for the fixed time; off returns only once the byte has
    // gone out and then cuts what is left short.
    struct BreakAnswer {
        bool refused = false;
        std::int64_t blockNs = 0;  // how long the request takes beyond a line call
    };
    BreakAnswer setBreak(bool on, std::int64_t nowNs);
    // The port was opened: no break is on.
    void opened() {
        breakOn_ = false;
        pulses_.clear();
    }
    // Whether TXD is held in space (the receiver in reset) at `nowNs`.
    bool txdLow(std::int64_t nowNs) const;

  private:
    struct Change {
        std::int64_t atNs;
        bool on;
    };
    const line::AdapterProfile* profile_;
    std::int64_t phaseNs_;
    bool pinBefore_ = false;  // the level before the oldest change kept
    std::deque<Change> pin_;  // the CTS input's changes, oldest first
    bool breakOn_ = false;    // a real break
    struct Pulse {
        std::int64_t fromNs;
        std::int64_t untilNs;
    };
    std::vector<Pulse> pulses_;  // simulated: TXD low in each
    std::int64_t releaseAtNs_ = 0;
};

}  // namespace sim
