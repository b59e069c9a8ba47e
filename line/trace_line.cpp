#include "line/trace_line.h"

#include <algorithm>

namespace line {
namespace {
enum Signal : std::size_t { kScl, kSda, kRst, kCts };
// A slave puts its next bit on SDA right after SCL falls.
constexpr std::int64_t kSlaveAfterFallNs = 1000;
}  // namespace

TraceLine::TraceLine(LineInterface& inner, const std::string& path, Clock clock)
    : ForwardingLine(inner),
      clock_(std::move(clock)),
      vcd_(path, clock_(), {{"SCL", true}, {"SDA", true}, {"RST", true}, {"CTS", false}}),
      periodStartNs_(clock_()) {}

TraceLine::~TraceLine() {
    finish();
}

void TraceLine::finish() {
    if (finished_) return;
    writePeriod();
    vcd_.finish(clock_());
    finished_ = true;
}

void TraceLine::record(Line line, bool level) {
    if (finished_) return;
    period_.push_back({clock_(), line, level});
}

void TraceLine::DTR(int on) {
    const bool recorded = inner().isOpen();
    inner().DTR(on);
    if (!recorded) return;
    dtrOn_ = on != 0;
    record(Line::Dtr, dtrOn_);
}

void TraceLine::RTS(int on) {
    const bool recorded = inner().isOpen();
    inner().RTS(on);
    if (!recorded) return;
    const bool high = on == 0;
    if (sclHigh_ && !high && !finished_) {
        // SCL falls: the clock period before it is complete.
        writePeriod();
        periodStartNs_ = clock_();
    }
    sclHigh_ = high;
    record(Line::Scl, high);
}

void TraceLine::TXD(int on) {
    const bool recorded = inner().isOpen();
    inner().TXD(on);
    if (recorded) record(Line::Rst, on == 0);
}

std::int16_t TraceLine::CTS() {
    const bool recorded = inner().isOpen();
    const std::int16_t cts = inner().CTS();
    if (!recorded) return cts;
    record(Line::Cts, cts != 0);
    if (!dtrOn_ && !finished_) {
        // SDA is released by the master, so CTS shows what the slave does with it.
        const bool low = cts != 0;
        if (!slaveLow_) {
            slaveLow_ = low;
        } else if (*slaveLow_ != low) {
            record(Line::Slave, low);  // changed within the period: show it where it was seen
        }
    }
    return cts;
}

void TraceLine::writePeriod() {
    // The slave's level for this period, from just after the fall that began it.
    const Change slave{periodStartNs_ + kSlaveAfterFallNs, Line::Slave, slaveLow_.value_or(false)};
    const auto at = std::upper_bound(period_.begin(), period_.end(), slave.ns,
                                     [](std::int64_t ns, const Change& c) { return ns < c.ns; });
    period_.insert(at, slave);
    for (const Change& c : period_) apply(c);
    period_.clear();
    slaveLow_.reset();
}

void TraceLine::apply(const Change& c) {
    switch (c.line) {
        case Line::Scl:
            vcd_.change(c.ns, kScl, c.level);
            break;
        case Line::Dtr:
            written_.dtrOn = c.level;
            break;
        case Line::Slave:
            written_.slaveLow = c.level;
            break;
        case Line::Rst:
            vcd_.change(c.ns, kRst, c.level);
            break;
        case Line::Cts:
            vcd_.change(c.ns, kCts, c.level);
            break;
    }
    vcd_.change(c.ns, kSda, !(written_.dtrOn || written_.slaveLow));
}

}  // namespace line
