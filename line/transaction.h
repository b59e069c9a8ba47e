#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "line/bus_pace.h"

namespace line {

// One step of the bus on the port's lines: a line change, a wait, or a read of SDA.
struct LineStep {
    enum class Kind : std::uint8_t {
        Sda,     // DTR: `on` pulls SDA low
        Scl,     // RTS: `on` pulls SCL low
        Wait,    // DELAY of `ms`
        Sample,  // CTS: SDA as it stands on the bus (on: held low)
        Breath,  // after a STOP at real-time priority: the rest of the machine's turn
    };
    Kind kind = Kind::Wait;
    bool on = false;
    double ms = 0;
    bool operator==(const LineStep&) const = default;
};

// An I2C transaction as a value: START, bytes out with their acknowledge clocks, bytes in with
// the master's ACK or NAK, STOP, each written as the line steps it takes at the bus's pace (one
// wait of the step after every line change, the acknowledge pause after each byte out), with the
// points where SDA is read back. A line backend runs the steps, all of them or some at a time,
// and hands back what each read gave; read() turns those samples into the results. The line
// sequences are the bus's own (I2cBus documents each part); the steps add nothing.
class Transaction {
  public:
    explicit Transaction(BusPace pace = {}) : pace_(pace) {}

    // Assumes the idle bus: START, then SCL low.
    Transaction& start();
    // The low eight bits of `value`, most significant first, and the acknowledge clock.
    Transaction& out(std::int64_t value);
    // Eight bits in; SDA must be released (as out's acknowledge clock, ack and nak leave it).
    Transaction& in();
    Transaction& ack();
    Transaction& nak();
    // STOP: leaves the bus idle.
    Transaction& stop();

    // A write: START, the address byte and `bytes` out, STOP.
    static Transaction write(BusPace pace, int addressByte, const std::vector<int>& bytes);
    // A read: START, the address byte out, `count` bytes in (each acknowledged but the last,
    // which is NAKed), STOP.
    static Transaction read(BusPace pace, int addressByte, int count);

    const std::vector<LineStep>& steps() const { return steps_; }
    // How many STARTs it holds.
    int starts() const { return starts_; }
    // Reads in the order the steps hold them.
    std::size_t samples() const;

    // What the samples (one per Sample step, true where CTS was on) came to: each byte out's
    // acknowledge (1 where the slave held SDA low), each byte in.
    struct Result {
        std::vector<int> acks;
        std::vector<int> bytes;
    };
    Result results(const std::vector<bool>& samples) const;

  private:
    void sda(bool on);
    void scl(bool on);
    void wait(double ms) { steps_.push_back({LineStep::Kind::Wait, false, ms}); }
    void sample() { steps_.push_back({LineStep::Kind::Sample, false, 0}); }

    enum class Part : std::uint8_t { Out, In };
    BusPace pace_;
    std::vector<LineStep> steps_;
    std::vector<Part> parts_;  // the bytes, out and in, in order
    int starts_ = 0;
};

// A byte of a frame as the frame log writes it: " 22A", " 40N" (what followed it in its
// acknowledge clock: A where SDA was held low, N where it was released).
std::string byteText(int value, bool acknowledged);
// A whole frame so: "W 22A 12A 00A 40N", from its bytes (the address byte first) and their
// acknowledges; R for a read.
std::string frameText(const std::vector<int>& bytes, const std::vector<int>& acks);

}  // namespace line
