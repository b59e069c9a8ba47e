#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "line/line_interface.h"
#include "sim/band_model.h"
#include "sim/chip_model.h"
#include "sim/i2c_slave.h"
#include "sim/sim_clock.h"
#include "sim/vcd_writer.h"

namespace sim {

// What a board is built with. The defaults are the bench's own board on COM2.
struct BoardConfig {
    std::set<int> ports{2};  // COMn that OPENCOM finds the board on
    SimClock::Mode clock = SimClock::Mode::Virtual;
    BandModel band = BandModel::typical();
    Coils coils{};
    ChipTiming timing{};
    std::int64_t lineCallNs = 0;  // time each line call takes (slow USB adapters)
    bool chipFitted = true;       // false: an empty socket, nothing answers
    std::string vcdPath{};        // non-empty: record SCL, SDA and RST there
};

// The wired receiver board behind the serial port, as the line layer sees it:
//   DTR on pulls SDA low, RTS on pulls SCL low, the chip may pull SDA low too (wired AND);
//   CTS is on while SDA is low; TXD on holds the chip in reset.
class SimBoard final : public line::LineInterface {
  public:
    explicit SimBoard(BoardConfig config = {});
    ~SimBoard() override;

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

    ChipModel& chip() { return chip_; }
    const I2cSlave& slave() const { return slave_; }
    I2cSlave& slave() { return slave_; }
    SimClock& clock() { return clock_; }
    bool isOpen() const override { return openPort_ != 0; }
    bool sclHigh() const { return !rts_; }
    bool sdaHigh() const { return !dtr_ && !(config_.chipFitted && slave_.pullsSdaLow()); }
    // Ends the VCD trace with a moment of idle bus (also done when the board goes away).
    void finishTrace();

  private:
    void linesChanged();

    BoardConfig config_;
    SimClock clock_;
    ChipModel chip_;
    I2cSlave slave_;
    std::unique_ptr<VcdWriter> vcd_;
    int openPort_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
    bool txd_ = false;
};

}  // namespace sim
