#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "line/ftdi_driver.h"
#include "line/ftdi_line.h"
#include "sim/sim_board.h"

namespace sim {

// An FTDI chip between the program and the board's wires, in synchronous bit-bang, behind the
// calls a program makes of its driver library (line::FtdiDriver). It is no kinder than the
// chip: each call takes a USB round trip; a byte written goes out at a tick of the bit-bang
// clock once the USB transfer has brought it, and the pins are read just before it goes out (the
// reads lag the writes by one); a read sample waits in the chip until the host reads it, and the
// chip holds only so many (its type's read buffer): past that it clocks nothing more, so a
// write larger than what it can hold stalls for the library's time-out and fails; samples reach
// the host in USB packets (62 at full speed, 510 at high speed) as soon as one is full, or after
// the latency timer (16 ms unless set); a read gives at most one packet, and none where nothing
// has come. The clock ticks at FtdiChipType::
// clockPerBaud times the baud rate set after the bit mode, the baud rate alone before it.
class FtdiChipModel final : public line::FtdiDriver {
  public:
    // A USB control or bulk transfer, ns.
    static constexpr std::int64_t kUsbCallNs = 500'000;
    // How long a stalled write waits before the library gives up, ns.
    static constexpr std::int64_t kWriteTimeoutNs = 5'000'000'000;

    FtdiChipModel(SimBoard& board, const line::FtdiChipType& type);

    bool open(const line::FtdiAddress& which) override;
    const line::FtdiChipType& chip() const override { return type_; }
    bool setBitBang(bool on, std::uint8_t outputs) override;
    bool setBaudRate(int baud) override;
    bool setLatencyTimer(int ms) override;
    bool purgeReceive() override;
    int write(const std::uint8_t* data, int size) override;
    int read(std::uint8_t* data, int size) override;
    void close() override;
    std::string error() const override { return error_; }
    std::int64_t nowNs() const override { return board_.nowNs(); }
    void wait(double ms) override;

    // What the program asked of the library, in order ("open", "bitbang 15", "baud 25000",
    // "latency 1", "purge", "close"; writes and reads left out): for tests.
    const std::vector<std::string>& calls() const { return calls_; }
    // Whether the kernel's serial driver is attached to the chip now.
    bool kernelDriverAttached() const { return !open_; }
    // Whether the chip is in bit-bang now (closing leaves it as it is).
    bool inBitBang() const { return bitBang_; }
    int clockHz() const { return clockHz_; }

  private:
    struct Tick {
        std::int64_t atNs;
        std::int64_t periodNs;  // the clock's, as it was written
        std::uint8_t pins;
    };
    struct Sample {
        std::int64_t atNs;  // when it was read
        std::uint8_t pins;
    };
    bool usable(const char* call);
    void usbCall();
    // The chip's work until `untilNs`: bytes clocked out, samples read, packets sent.
    void runUntil(std::int64_t untilNs);
    void drive(std::uint8_t pins, std::int64_t atNs);
    std::uint8_t pinsAt(std::int64_t atNs);
    std::size_t held() const { return unsent_.size() + ready_.size(); }

    SimBoard& board_;
    const line::FtdiChipType& type_;
    bool open_ = false;
    bool bitBang_ = false;
    std::uint8_t outputs_ = 0;
    std::uint8_t pins_ = line::ftdi_pin::kAllOff;  // what the outputs drive
    int baud_ = 9600;
    int clockHz_ = 0;
    std::int64_t latencyNs_ = 16'000'000;
    std::deque<Tick> pending_;     // written, not yet clocked out
    std::int64_t nextTickNs_ = 0;  // the clock's next tick free
    // The last tick made: on a board in real time one made late holds the next off by a period,
    // so that no two come closer than the clock ever puts them.
    std::int64_t lastTickNs_ = -1'000'000'000;
    std::deque<Sample> unsent_;       // read, not yet in a packet
    std::deque<std::uint8_t> ready_;  // in packets the host may read
    std::vector<std::string> calls_;
    std::string error_;
};

// The board behind an FTDI chip in bit-bang as a program sees it: the chip, and the line the
// program drives it through (its library's calls) on the board's port `port`.
struct BitBangBoard {
    BitBangBoard(SimBoard& board, const line::FtdiChipType& type, int port)
        : chip(board, type), line(chip, port) {}
    FtdiChipModel chip;
    line::FtdiLine line;
};

}  // namespace sim
