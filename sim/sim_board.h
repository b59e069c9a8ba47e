#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "line/adapters.h"
#include "line/line_interface.h"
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
    ChipModel::Mode chipLeftIn = ChipModel::Mode::PoweredDown;
    // The chip was in the middle of sending a byte when the last session ended (its program was
    // killed): it holds SDA low for its 0 bits until it is clocked out.
    bool interruptedRead = false;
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

    // The USB adapter pulled: the open port is gone, and no port opens again.
    void unplug();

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
    bool sclHigh() const { return !rts_; }
    bool sdaHigh() const {
        return !dtr_ && !(config_.chipFitted && slave_.pullsSdaLow()) &&
               !(config_.memoryFitted && memorySlave_.pullsSdaLow());
    }

  private:
    void linesChanged();
    // Where the adapter's break ended by itself (a simulated one), the chip leaves reset.
    void followTxd();
    bool ctsPin() const;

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
    bool txd_ = false;  // TXD held in space: the chip in reset
    bool breakRefused_ = false;
};

}  // namespace sim
