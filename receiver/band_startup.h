#pragma once

#include <functional>
#include <optional>
#include <string>

#include "line/line_interface.h"
#include "receiver/bands.h"
#include "receiver/commands.h"
#include "receiver/receiver.h"
#include "receiver/steps.h"

namespace receiver {

inline constexpr double kFmDefault10kHz = 8800;  // 88.00 MHz
inline constexpr double kAmDefaultKhz = 549;
inline constexpr int kStartVolume = si4735::kVolumeFull;

// Moves the volume control to a position the way a user would; whoever owns the control writes
// the volume only if the position really changes.
using MoveVolume = std::function<void(int position)>;
// Tells the person at the bench something the start had to do otherwise, in one line.
using Notice = std::function<void(const std::string& text)>;

// What a start heard of the chip. The sequence runs to its end whatever it hears.
enum class StartAnswer {
    Answered,          // every frame acknowledged (and in AM every status clear to send)
    NotAcknowledged,   // a frame's address went unacknowledged: no chip at 0x11, or held in reset
    NotReady,          // acknowledged, but a status read without CTS: no reply (AM)
    CtsDoesNotFollow,  // the port's CTS does not follow SDA (as measured when it opened): nothing
                       // the chip sends can be read, an acknowledge no more than a reply
};

// Where the bus did not hold at a step faster than standard: that step, and why, in one line
// with the frames that showed it.
struct PaceFallback {
    double stepMs = 0;
    std::string why;
};

// Said once where the port refuses a break.
inline constexpr const char* kNoResetNotice =
    "this adapter refuses a break, so TXD cannot reset the chip: the FM start powers it down over "
    "the bus instead";

// What a start on a bus faster than standard does where the bus does not hold its step: fall back
// to the standard pace and start again (the window), or stop there (a mode).
enum class OnPaceFault { FallBack, Stop };

struct BandStart {
    StartAnswer answer = StartAnswer::Answered;  // of the last start run
    std::optional<PaceFallback> paceFault;       // where the faster step did not hold
};

class BandStartup;

// The band's start, then on a bus faster than standard the pace checked on the chip now up
// (paceFault; `port` names it in the line, 0: "this port"). Where it does not hold: FallBack
// puts the receiver back at the standard pace and starts the band again; Stop leaves it there
// for the caller to stop with. Either way the fault is given back.
BandStart startCheckingPace(BandStartup& startup, Band band, OnPaceFault onFault, int port = 0);

// The two start sequences: the only places the receiver is powered up. They run to the end
// without looking at the receiver; with no port open the line calls simply do nothing.
class BandStartup {
  public:
    BandStartup(
        Receiver& receiver, MoveVolume moveVolume, Notice notice = [](const std::string&) {})
        : rx_(receiver),
          line_(receiver.line()),
          moveVolume_(std::move(moveVolume)),
          notice_(std::move(notice)) {}

    // Resets the chip through TXD, powers it up in FM, sets the volume and tunes 88.00 MHz.
    // Where the port refuses a break it says so (once, the start's only notice) and powers the
    // chip down over the bus instead: a chip left powered up takes no POWER_UP.
    StartAnswer startFm() { return runThrough(fmSteps(), line_); }
    // Powers the chip down and up again in AM over the bus, sets the volume and tunes 549 kHz.
    StartAnswer startAm() { return runThrough(amSteps(), line_); }
    // The FM start's reset: TXD on for 200 ms, the bus idled while the chip is held, TXD off and
    // 200 ms for the chip to come up, powered down. False, at once, where the port refused the
    // break: nothing was reset.
    bool resetChip() { return runThrough(resetSteps(), line_); }
    // The same sequences a step at a time (receiver/steps.h).
    Steps<StartAnswer> fmSteps();
    Steps<StartAnswer> amSteps();
    Steps<StartAnswer> steps(Band band) { return band == Band::Fm ? fmSteps() : amSteps(); }
    Steps<bool> resetSteps();
    Receiver& receiver() { return rx_; }

  private:
    // After each of the start's frames: what it heard (`status`: the status byte too).
    void heard(bool status = false);
    StartAnswer answered() const;

    Receiver& rx_;
    line::LineInterface& line_;  // the receiver's own: lines and waits go this one way
    MoveVolume moveVolume_;
    Notice notice_;
    bool toldNoReset_ = false;
    StartAnswer answer_ = StartAnswer::Answered;
};

}  // namespace receiver
