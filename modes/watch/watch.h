#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "line/line_interface.h"
#include "modes/common/bus_port.h"
#include "modes/sweep/sweep_plan.h"
#include "receiver/band_startup.h"
#include "receiver/coil_formulas.h"
#include "receiver/port_session.h"

namespace modes {

// One reading of the tune status, with what follows from it.
struct WatchReading {
    std::int64_t sinceStartNs = 0;  // from the first reading's start
    bool answered = true;           // false: nothing acknowledged, the readings mean nothing
    receiver::ReceiverReadings readings;
    receiver::AntennaReading antenna;  // AM; the inductance a bound only at an end stop
    int peakRssi = 0;                  // the best signal seen so far, dBuV
};

// Reads one channel again and again as fast as the bus allows: the band's start-up, one tune
// (waited for as the sweep does), then per reading the status byte until the chip is ready for a
// command (CTS), and the tune status. No fixed waits.
class Watch {
  public:
    // `setup`: the port (none: COM2, else COM1), its pace, and what the start says.
    Watch(line::LineInterface& line, WatchPlan plan, std::function<std::int64_t()> nowNs,
          BusSetup setup = {});

    // Opens the port, starts the band and tunes the channel. Gives 0, or
    // 2 with message() when no port opened, or 1 when the port's CTS does not follow SDA or the
    // tune did not complete.
    int start();
    // The next reading; false when the port's device went away (message() says so).
    bool next(WatchReading& reading);
    // Lets the port go as a window close does: TXD off, then closed (and so does the end of the
    // watch, whichever way it comes).
    void finish() { session_.reset(); }

    const std::string& message() const { return message_; }
    const WatchPlan& plan() const { return plan_; }

  private:
    line::LineInterface& line_;
    WatchPlan plan_;
    std::function<std::int64_t()> nowNs_;
    BusSetup setup_;
    std::optional<receiver::PortSession> session_;
    std::int64_t startNs_ = 0;
    int peak_ = 0;
    std::string message_;
};

// The live line: channel, signal as a bar and in dBuV, SNR, capacitor value, capacitance,
// inductance (or the bound it is at an end stop), and the peak; at most `columns` - 1 wide.
std::string watchLine(const WatchPlan& plan, const WatchReading& r, int columns);

// The log of a watch: a header and one line per reading, with its time.
std::string watchCsvHeader(Band band);
std::string watchCsvLine(Band band, const WatchReading& r);

}  // namespace modes
