#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "line/forwarding_line.h"

namespace trace {

// Writes each I2C frame the program sends as one text line, passing every call on:
//   "    0.812345 W 22A 40A 00A 03A E8A 00A"
//   "    0.861002 R 23A 80A 00A 03A E8A 2CA 14A 01A 64N"
// seconds since the log began at the frame's START, W or R, then every byte in hex with what
// followed it in the acknowledge clock: A (SDA held low, ACK) or N (released, NAK). In a write
// the chip gives the A/N; in a read the first byte (the address) is acknowledged by the chip and
// the others by the program. A frame cut short ends in "+N bits". Frames are told from the
// master's own line changes and what CTS read back while it released SDA; START and STOP are
// SDA changes while SCL is released. A port opens with DTR and RTS on; an open resets the view.
class FrameLog final : public line::ForwardingLine {
  public:
    using Clock = std::function<std::int64_t()>;  // monotonic, ns
    using Sink = std::function<void(const std::string& line)>;

    FrameLog(line::LineInterface& inner, Clock clock, Sink sink);

    std::int16_t OPENCOM(const char* portText) override;
    void DTR(int on) override;
    void RTS(int on) override;
    std::int16_t CTS() override;
    std::vector<bool> runSteps(const std::vector<line::LineStep>& steps,
                               std::int64_t& sdaMovedNs) override;

  private:
    // What each routine did on the bus, the port open.
    void sawDtr(bool pulls, std::int64_t ns);
    void sawRts(bool on);
    void sawCts(bool on);
    void endFrame();

    Clock clock_;
    Sink sink_;
    std::int64_t originNs_;
    bool dtrOn_ = false;  // the master pulls SDA low
    bool sclHigh_ = true;
    bool inFrame_ = false;
    std::int64_t frameStartNs_ = 0;
    bool clocked_ = false;  // SCL rose within the frame: its next fall ends a bit
    bool bitLow_ = false;   // the bit clocked now reads low (DTR on, or CTS on while released)
    std::vector<int> bits_;
    std::string text_;
};

}  // namespace trace
