#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sim/slave_target.h"

namespace sim {

// What the slave saw on the bus, in order.
struct BusEvent {
    enum Kind { Start, Byte, Stop, Fault };
    Kind kind;
    std::int64_t timeNs = 0;
    int value = 0;       // Byte: the byte (address bytes with their R/W bit)
    bool acked = false;  // Byte: ACK (SDA low in the ninth clock) rather than NAK
    bool read = false;   // Byte: sent by the slave
    std::string text{};  // Fault: what went wrong
};

// An I2C slave following SDA and SCL edge by edge: START/STOP while SCL is high, bits sampled on
// SCL rising edges, its own bits changed only while SCL is low. The receiver chip sits at 7-bit
// address 0x11 (SEN low; 0x63 with SEN high). Logs every transaction (also those for other
// addresses, which it leaves unanswered) and protocol faults: the last kKeptEvents events, so
// that a board serving for days keeps what its users read and no more, and every fault.
class I2cSlave {
  public:
    static constexpr int kAddress = 0x11;  // SEN pin low, as the bench wires it
    static constexpr int kSenHighAddress = 0x63;
    // Some 1.5 MB: a sweep's or a minute's worth of frames at the standard pace.
    static constexpr std::size_t kKeptEvents = 25'000;
    static constexpr std::size_t kKeptFaults = 100;

    explicit I2cSlave(SlaveTarget& target, int address = kAddress)
        : target_(target), address_(address) {}
    int address() const { return address_; }

    // New bus levels (true = high). Call after every change of either line.
    void busLines(bool scl, bool sda, std::int64_t nowNs);
    // True while the slave pulls SDA low.
    bool pullsSdaLow() const { return drive_; }
    // Chip held in reset: releases SDA and forgets the transaction.
    void reset();
    // Left in the middle of a read whose program went away: four bits of a byte of zeros sent,
    // SDA held low for the next, SCL released. Clocks move it on; its acknowledge slot, left
    // released, ends it.
    void leftMidRead();

    const std::deque<BusEvent>& log() const { return log_; }
    // The first kKeptFaults faults.
    const std::vector<std::string>& faults() const { return faults_; }
    void clearLog() {
        log_.clear();
        faults_.clear();
    }
    // A fault seen by the board rather than by the slave's own state machine.
    void fault(std::string text, std::int64_t nowNs);

  private:
    enum class State { Idle, Address, Write, Read, Ignore, ReadDone };

    void start(std::int64_t nowNs);
    void stop(std::int64_t nowNs);
    void rising(bool sda, std::int64_t nowNs);
    void falling(std::int64_t nowNs);
    void byteDone(int value, bool acked, bool read, std::int64_t nowNs);
    void logEvent(BusEvent e);
    bool midByte() const;

    SlaveTarget& target_;  // the chip, or whatever else answers at the address
    int address_;
    State state_ = State::Idle;
    bool scl_ = true;
    bool sda_ = true;
    bool drive_ = false;
    int bit_ = 0;  // SCL rising edges within the current byte, 0..9
    int shift_ = 0;
    bool masterAck_ = false;
    int readIndex_ = 0;
    int readByte_ = 0;
    int bytesInFrame_ = 0;
    std::vector<std::uint8_t> command_;
    std::deque<BusEvent> log_;
    std::vector<std::string> faults_;
};

}  // namespace sim
