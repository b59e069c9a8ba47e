#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "line/line_interface.h"
#include "receiver/band_startup.h"
#include "receiver/bands.h"
#include "receiver/receiver.h"

namespace receiver {

// The pace COMn is to run at, chosen as it opens with what its read-back measured (its line
// calls among it).
using PaceOf = std::function<line::BusPace(int port, const line::ReadBack& readBack)>;
// The same pace for every port.
inline PaceOf paceAlways(line::BusPace pace) {
    return [pace](int, const line::ReadBack&) { return pace; };
}

// One session on a port, from its open to its release, owned by one object: opens the first of
// the ports given that opens (the window's COM2, then COM1), measures how its CTS follows SDA and
// idles the bus (line::openFirstPort), makes the receiver at the pace `paceOf` chooses for it
// (the standard one where none is given), starts it in a band when asked, and on every way
// out, the destructor included, lets the port go as a window close does: TXD off, then closed.
// Move-only; a session moved from, or one where no port opened, lets nothing go.
class PortSession {
  public:
    PortSession(line::LineInterface& line, const std::vector<int>& ports,
                const PaceOf& paceOf = {});
    // No port open yet, the receiver at the standard pace: the window's, which opens its ports
    // one by one as the user chooses them (open()).
    explicit PortSession(line::LineInterface& line);
    ~PortSession();
    PortSession(PortSession&& other) noexcept;
    PortSession& operator=(PortSession&& other) noexcept;
    PortSession(const PortSession&) = delete;
    PortSession& operator=(const PortSession&) = delete;

    int port() const { return port_; }  // COMn, 0: none opened
    bool opened() const { return port_ != 0; }
    // Why the bus cannot be read on the open port, or nothing: the device has no modem lines
    // (no serial port), or its CTS does not follow SDA (the read-back measured at the open).
    enum class Fault { None, NoModemLines, CtsDoesNotFollow };
    Fault fault() const;
    // The fault in words, for a line after "COM2 ": empty for None.
    static std::string describe(Fault fault, int port);
    Receiver& receiver() { return *rx_; }
    const Receiver& receiver() const { return *rx_; }
    line::LineInterface& line() { return *line_; }
    // Whether the port is still there: false once its device has gone (or after release()).
    bool portThere() const { return line_->isOpen(); }

    // The band's start-up sequence (the volume comes up at full: nobody holds a slider);
    // `notice` hears what the start had to do otherwise. On a bus faster than standard the
    // pace is checked on the chip once it is up (receiver::paceFault): empty where it holds (or
    // at the standard pace), else one line saying it does not, for the mode to stop with.
    [[nodiscard]] std::string startBand(
        Band band, const Notice& notice = [](const std::string&) {});
    // The bus runs from here to the release at the real-time priority the line can get
    // (LineInterface::holdBusPriority): a bus mode's run. Let go before the port is. What it got
    // in words, the first time ("real-time 10 through RealtimeKit"); empty where the line asks for
    // no priority, or it was held before.
    std::string holdBusPriority();
    // Lets the port go now: TXD off, then closed. Later calls, and the destructor, do nothing.
    void release();

    // The window's way with its ports. Opens COMn in place of any other (closed first where
    // `closeFirst`); where it opens and `measure` asks, how its CTS follows SDA is measured and
    // the receiver set to the pace `paceOf` chooses for it. False where it did not open
    // (openFailure() says why).
    bool open(int port, bool closeFirst, bool measure, const PaceOf& paceOf);
    std::string openFailure() const { return line_->openFailure(); }
    // A fresh time base, `settleMs`, then the bus idled: the window's port is ready.
    void settle(double settleMs);

  private:
    line::LineInterface* line_;
    int port_ = 0;
    std::unique_ptr<Receiver> rx_;
    bool priorityHeld_ = false;
};

}  // namespace receiver
