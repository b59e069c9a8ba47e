#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "line/forwarding_line.h"
#include "trace/vcd_writer.h"

namespace trace {

// Records what the program does on the port's lines, passing every call on, as a value change
// dump that PulseView and sigrok-cli decode into the I2C frames that went out and came back:
//   SCL  from RTS (on pulls SCL low);
//   SDA  from DTR (on pulls SDA low) and, while DTR leaves SDA released, from what CTS read back.
//        A slave changes SDA only after SCL falls and holds it until SCL falls again, so one CTS
//        read tells SDA for that whole clock period, from just after the fall on;
//   RST  the chip's reset input, from TXD (on holds it low);
//   CTS  the level of each CTS read, as read (on = 1).
// Only calls made while a port is open are recorded. Levels before the first open are taken as
// released: SCL, SDA and RST high, CTS off. A port opens with DTR and RTS on and TXD off, so an
// open shows SCL falling, then SDA, in the same instant.
// Every event is stamped with one clock read: a clock that moves between two reads must not let
// the slave's SDA change slip in front of the SCL fall it follows.
class TraceLine final : public line::ForwardingLine {
  public:
    using Clock = std::function<std::int64_t()>;  // monotonic, ns

    TraceLine(line::LineInterface& inner, const std::string& path, Clock clock);
    ~TraceLine() override;

    // False when the trace file cannot be written.
    bool ok() const { return vcd_.ok(); }
    // Writes what is still held back and ends the dump; later calls are passed on only.
    void finish();

    std::int16_t OPENCOM(const char* portText) override;
    void DTR(int on) override;
    void RTS(int on) override;
    void TXD(int on) override;
    std::int16_t CTS() override;
    std::vector<bool> runSteps(const std::vector<line::LineStep>& steps,
                               std::int64_t& sdaMovedNs) override;

  private:
    enum class Line { Scl, Dtr, Rst, Cts, Slave };
    struct Change {
        std::int64_t ns;
        Line line;
        bool level;  // Scl/Rst/Cts: the level; Dtr: on; Slave: holding SDA low
    };

    void record(Line line, bool level, std::int64_t ns);
    void sawDtr(bool on, std::int64_t ns);
    void sawCts(bool cts, std::int64_t ns);
    void sclTo(bool high, std::int64_t ns);
    // Writes the clock period that ends now, with what CTS told of the slave in it.
    void writePeriod();
    void apply(const Change& change);

    Clock clock_;
    VcdWriter vcd_;
    bool finished_ = false;
    bool sclHigh_ = true;  // as the master left it (RTS off)
    bool dtrOn_ = false;
    // The clock period since SCL last fell: its changes, held back until it is over.
    std::vector<Change> period_;
    std::int64_t periodStartNs_;
    std::optional<bool> slaveLow_;  // what the first CTS read with SDA released said
    // Levels as written to the dump.
    struct {
        bool scl = true;
        bool dtrOn = false;
        bool slaveLow = false;
    } written_;
};

}  // namespace trace
