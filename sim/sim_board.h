#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "line/adapters.h"
#include "line/line_interface.h"
#include "os/process_priority.h"
#include "sim/adapter_model.h"
#include "sim/band_model.h"
#include "sim/chip_model.h"
#include "sim/i2c_slave.h"
#include "sim/serial_memory.h"
#include "sim/sim_clock.h"

namespace sim {

// How the port's CTS input is wired to the bus.
enum class CtsWiring {
    Sda,       // as it should be: CTS on while SDA is low
    NotWired,  // an open input: reads off whatever SDA does
    StuckOn,   // shorted, or the level shifter without supply: reads on always
};

// How the bus lines change on the wires. A line pulled low falls at once; a released one rises
// through its pull-up against the cable's capacitance and crosses the logic threshold `riseNs`
// later; a pull before that leaves it low, as if it never rose. CTS follows SDA through the level
// shifter, `ctsDelayNs` late. A bus step shorter than these misreads bits, as on a real board.
struct BusEdges {
    std::int64_t riseNs = 2'000;  // 4.7 kOhm pull-ups, a short cable
    std::int64_t ctsDelayNs = 500;
};
// A long cable and weak pull-ups.
inline constexpr BusEdges kSlowEdges{40'000, 2'000};

// What a board is built with. The defaults are the bench's own board on COM2; the faults a real
// bench sees can be built in.
struct BoardConfig {
    std::set<int> ports{2};  // COMn that OPENCOM finds the board on
    SimClock::Mode clock = SimClock::Mode::Virtual;
    BandModel band = BandModel::typical();
    Coils coils{};
    ChipTiming timing{};
    ChipIdentity identity{};
    // The serial adapter between the program and the board: line-call times, how CTS is
    // reported, what a break does. A copy, so that a test can change a number of it.
    line::AdapterProfile adapter = line::kBuiltInUart;
    std::int64_t adapterPhaseNs = 0;  // where in its poll period the adapter reports
    bool chipFitted = true;           // false: an empty socket, the chip does not answer
    // A 24C02-like memory at 0x50 beside the chip, as on the bench's board: a second device for
    // a scan to find and a transfer to write and read back.
    bool memoryFitted = true;
    CtsWiring cts = CtsWiring::Sda;
    bool resetHeld = false;  // the chip's reset input held low whatever TXD does
    bool senHigh = false;    // the chip strapped at its other address, 0x63 (0xC6 to write)
    // Powered up in FM or AM from an earlier session: the board kept its supply between runs.
    ChipModel::State chipLeftIn = ChipModel::State::PoweredDown;
    // The chip was in the middle of sending a byte when the last session ended (its program was
    // killed): it holds SDA low for its 0 bits until it is clocked out.
    bool interruptedRead = false;
    BusEdges edges{};
};

// The wired receiver board behind the serial port, as the line layer sees it:
//   DTR on pulls SDA low, RTS on pulls SCL low, the chip and the memory may pull SDA low too
//   (wired AND);
//   CTS is on while SDA is low; TXD on holds the chip in reset.
// A port opens as a real one does: DTR and RTS on (both bus lines pulled low), TXD off. Between
// the program and the wires sits the adapter of the config: its line calls take their time on
// the board's clock, CTS reads give what it reports, and its break may be refused or faked.
class SimBoard final : public line::LineInterface {
  public:
    explicit SimBoard(BoardConfig config = {});

    std::int16_t OPENCOM(const char* portText) override;
    void CLOSECOM() override;
    void DTR(int on) override;
    void RTS(int on) override;
    void TXD(int on) override;
    std::int16_t CTS() override;
    void DELAY(double ms) override;
    void TIMEINIT() override;
    void REALTIME() override;
    void NORMALTIME() override;
    void holdBusPriority(bool on) override;
    std::string busPriority() const override;

    // The USB adapter pulled: the open port is gone, and no port opens again.
    void unplug();
    bool pluggedIn() const { return !unplugged_; }

    // The wires as an adapter in bit-bang drives them at `atNs` (its clock's tick, the board's
    // clock read once for all it does then), with no line call's time: DTR and RTS pulling SDA
    // and SCL low, TXD low holding the chip in reset; and the CTS input as it stands then (the
    // level shifter's delay included). For a model of such an adapter (sim/ftdi_chip.h).
    void drivePins(bool dtrOn, bool rtsOn, bool txdLow, std::int64_t atNs);
    bool ctsAt(std::int64_t atNs);

    ChipModel& chip() { return chip_; }
    const I2cSlave& slave() const { return slave_; }
    I2cSlave& slave() { return slave_; }
    const SerialMemory& memory() const { return memory_; }
    const I2cSlave& memorySlave() const { return memorySlave_; }
    SimClock& clock() { return clock_; }
    bool isOpen() const override { return openPort_ != 0; }
    std::string openFailure() const override { return openFailure_; }
    std::int64_t nowNs() const override { return clock_.nowNs(); }
    bool breakRefused() const override { return breakRefused_; }
    // The bus lines as the wires have them now (a released line high once it has risen).
    bool sclHigh() {
        settle(clock_.nowNs());
        return scl_.high;
    }
    bool sdaHigh() {
        settle(clock_.nowNs());
        return sda_.high;
    }

    // The CTS input as it stood at `atNs` (no later than now), the level shifter's delay
    // included: for a UART model in front of the board that reports it late.
    bool ctsPinAt(std::int64_t atNs) {
        settle(clock_.nowNs());
        return adapter_.pinAt(atNs);
    }

  private:
    // One open-drain line: its level on the wire, and when a rise under way crosses high.
    struct Wire {
        bool high = true;
        std::int64_t risesAtNs = -1;  // -1: no rise under way
    };
    bool sdaPulled() const {
        return dtr_ || (config_.chipFitted && slave_.pullsSdaLow()) ||
               (config_.memoryFitted && memorySlave_.pullsSdaLow());
    }
    // The rises due by `nowNs`, each at its own time, with the slaves told of each.
    void settle(std::int64_t nowNs);
    // The wires follow who pulls them at `atNs`, the slaves hear of it until the bus is still.
    void busAt(std::int64_t atNs);
    bool followPulls(std::int64_t atNs);
    void linesChanged();
    void linesChangedAt(std::int64_t atNs);
    // DTR let go: where SCL is high and the chip still holds SDA, a STOP it did not see.
    void sdaLetGo(bool wasPulling, std::int64_t atNs);
    // Where the adapter's break ended by itself (a simulated one), the chip leaves reset.
    void followTxd();
    bool ctsPin() const;
    void tellCts(std::int64_t atNs) {
        adapter_.ctsPin(ctsPin(), later(atNs, config_.edges.ctsDelayNs));
    }

    BoardConfig config_;
    SimClock clock_;
    AdapterModel adapter_;
    ChipModel chip_;
    I2cSlave slave_;
    SerialMemory memory_;
    I2cSlave memorySlave_;
    int openPort_ = 0;
    bool unplugged_ = false;
    std::string openFailure_;
    bool dtr_ = false;
    bool rts_ = false;
    Wire scl_;
    Wire sda_;
    bool txd_ = false;  // TXD held in space: the chip in reset
    bool breakRefused_ = false;
    os::ProcessPriority priority_;
    os::BusPriorityHolds busPriority_;
};

}  // namespace sim
