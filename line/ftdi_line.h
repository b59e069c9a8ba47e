#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "line/ftdi_driver.h"
#include "line/line_interface.h"

namespace line {

// One COM port on an FTDI chip in synchronous bit-bang (line/ftdi_driver.h): DTR, RTS and TXD
// are the chip's output pins (a line on: its pin low, as the UART drives it), CTS its input, and
// each mean what they mean on the serial path. The bus's steps (a whole transaction at a time)
// go out as pin states at the bit-bang clock, one tick a step of the bus's pace, written in
// chunks the chip can hold while their read-back waits, each chunk read back whole before the
// next; a sample is the pins as the chip read them just before the byte after the step (the
// reads lag the writes by one). A line routine on its own (the reset's TXD, the probe's reads)
// is one byte out and its read-back. The chip reads CTS at the pin itself: it follows SDA at
// once, and nothing needs real-time priority.
class FtdiLine final : public LineInterface {
  public:
    // The chip the driver opens for COMn (`port`); other ports open nothing.
    FtdiLine(FtdiDriver& driver, int port, FtdiAddress address = {});
    ~FtdiLine() override;

    std::int16_t OPENCOM(const char* portText) override;
    void CLOSECOM() override;
    void DTR(int on) override;
    void RTS(int on) override;
    void TXD(int on) override;
    std::int16_t CTS() override;
    void DELAY(double ms) override;
    void TIMEINIT() override {}
    void REALTIME() override {}
    void NORMALTIME() override {}
    bool isOpen() const override { return open_; }
    ReadBack readBack() const override {
        ReadBack r = LineInterface::readBack();
        r.wholeTransactions = true;
        return r;
    }
    std::string openFailure() const override { return failure_; }
    std::int64_t nowNs() const override { return driver_.nowNs(); }
    std::vector<bool> runSteps(const std::vector<LineStep>& steps,
                               std::int64_t& sdaMovedNs) override;

    // The bit-bang clock now, ticks a second (0 before the first transaction).
    int clockHz() const { return clockHz_; }

    // The bytes one run of `steps` writes, at one tick each of `tickMs`, from the pins `pins`
    // as they stand, and where in them each sample is read (the read-back of that byte): for the
    // tests and for the runner.
    struct PinStates {
        std::vector<std::uint8_t> bytes;
        std::vector<std::size_t> samples;
        std::uint8_t pinsAfter = 0;
    };
    static PinStates pinStates(const std::vector<LineStep>& steps, double tickMs,
                               std::uint8_t pins);

  private:
    // Writes the bytes in chunks the chip can hold, each read back whole: what the chip read
    // before each byte. Empty where the chip failed (the port is closed then).
    std::vector<std::uint8_t> transfer(const std::vector<std::uint8_t>& bytes);
    void setPin(std::uint8_t pin, bool on);
    void fail();
    void letGo();
    // The clock for a bus step of `tickMs`.
    void clockFor(double tickMs);

    FtdiDriver& driver_;
    int port_;
    FtdiAddress address_;
    bool open_ = false;
    std::string failure_;
    std::uint8_t pins_ = ftdi_pin::kAllOff;
    int clockHz_ = 0;
};

}  // namespace line
