#include "trace/frame_log.h"

#include <cstdio>

#include "os/time_units.h"
#include "line/transaction.h"

namespace trace {

FrameLog::FrameLog(line::LineInterface& inner, Clock clock, Sink sink)
    : line::ForwardingLine(inner),
      clock_(std::move(clock)),
      sink_(std::move(sink)),
      originNs_(clock_()) {}

std::int16_t FrameLog::OPENCOM(const char* portText) {
    const std::int16_t opened = inner().OPENCOM(portText);
    endFrame();
    // Released when no port is open; an open pulls both lines low.
    dtrOn_ = opened != 0;
    sclHigh_ = opened == 0;
    return opened;
}

void FrameLog::DTR(int on) {
    const bool recorded = inner().isOpen();
    inner().DTR(on);
    if (recorded) sawDtr(on != 0, clock_());
}

void FrameLog::RTS(int on) {
    const bool recorded = inner().isOpen();
    inner().RTS(on);
    if (recorded) sawRts(on != 0);
}

std::int16_t FrameLog::CTS() {
    const bool recorded = inner().isOpen();
    const std::int16_t cts = inner().CTS();
    if (recorded) sawCts(cts != 0);
    return cts;
}

std::vector<bool> FrameLog::runSteps(const std::vector<line::LineStep>& steps,
                                     std::int64_t& sdaMovedNs) {
    using Kind = line::LineStep::Kind;
    return runWatched(steps, sdaMovedNs, clock_(),
                      [this](const line::LineStep& s, bool sample, std::int64_t ns) {
                          if (s.kind == Kind::Sda) sawDtr(s.on, ns);
                          if (s.kind == Kind::Scl) sawRts(s.on);
                          if (s.kind == Kind::Sample) sawCts(sample);
                      });
}

void FrameLog::sawDtr(bool pulls, std::int64_t ns) {
    if (sclHigh_ && pulls != dtrOn_) {
        // SDA moves while SCL is high: START when it falls, STOP when it rises.
        endFrame();
        if (pulls) {
            inFrame_ = true;
            frameStartNs_ = ns;
        }
    }
    dtrOn_ = pulls;
}

void FrameLog::sawRts(bool on) {
    const bool high = !on;
    if (high && !sclHigh_) {  // SCL rises: the slave samples this bit
        bitLow_ = dtrOn_;
        clocked_ = inFrame_;
    }
    // The fall that ends a clock; the one right after a START only begins the first bit.
    if (!high && sclHigh_ && inFrame_ && clocked_) {
        // SCL falls: the bit clocked is complete. Eight data bits and the acknowledge make a byte.
        bits_.push_back(bitLow_ ? 0 : 1);
        if (bits_.size() == 9) {
            int value = 0;
            for (std::size_t i = 0; i < 8; ++i) value = value * 2 + bits_[i];
            if (text_.empty()) text_.push_back((value & 1) != 0 ? 'R' : 'W');
            text_ += line::byteText(value, bits_[8] == 0);
            bits_.clear();
        }
    }
    sclHigh_ = high;
}

void FrameLog::sawCts(bool on) {
    // With SDA released by the master, CTS shows the slave's bit.
    if (sclHigh_ && !dtrOn_ && on) bitLow_ = true;
}

void FrameLog::endFrame() {
    if (inFrame_ && (!text_.empty() || !bits_.empty())) {
        char head[32];
        std::snprintf(head, sizeof head, "%12.6f ", os::secondsOfNs(frameStartNs_ - originNs_));
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on operator+ at -O3.
        std::string line = head;
        line += text_.empty() ? std::string("?") : text_;
        if (!bits_.empty()) {
            line += " +";
            line += std::to_string(bits_.size());
            line += " bits";
        }
        sink_(line);
    }
    inFrame_ = false;
    clocked_ = false;
    text_.clear();
    bits_.clear();
}

}  // namespace trace
