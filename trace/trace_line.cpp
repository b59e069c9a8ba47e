#include "trace/trace_line.h"

#include <algorithm>

namespace trace {
namespace {
enum Signal : std::size_t { kScl, kSda, kRst, kCts };
// A slave puts its next bit on SDA right after SCL falls.
constexpr std::int64_t kSlaveAfterFallNs = 1000;
}  // namespace

TraceLine::TraceLine(line::LineInterface& inner, const std::string& path, Clock clock)
    : line::ForwardingLine(inner),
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

void TraceLine::record(Line line, bool level, std::int64_t ns) {
    if (finished_) return;
    period_.push_back({ns, line, level});
}

void TraceLine::sclTo(bool high, std::int64_t ns) {
    if (sclHigh_ && !high && !finished_) {
        // SCL falls: the clock period before it is complete.
        writePeriod();
        periodStartNs_ = ns;
    }
    sclHigh_ = high;
    record(Line::Scl, high, ns);
}

std::int16_t TraceLine::OPENCOM(const char* portText) {
    const std::int16_t opened = inner().OPENCOM(portText);
    if (opened == 0) return opened;
    // The levels the open left: RTS and DTR on, TXD off.
    const std::int64_t ns = clock_();
    sclTo(false, ns);
    dtrOn_ = true;
    record(Line::Dtr, true, ns);
    record(Line::Rst, true, ns);
    return opened;
}

void TraceLine::DTR(int on) {
    const bool recorded = inner().isOpen();
    inner().DTR(on);
    if (recorded) sawDtr(on != 0, clock_());
}

void TraceLine::RTS(int on) {
    const bool recorded = inner().isOpen();
    inner().RTS(on);
    if (recorded) sclTo(on == 0, clock_());
}

void TraceLine::TXD(int on) {
    const bool recorded = inner().isOpen();
    inner().TXD(on);
    if (recorded) record(Line::Rst, on == 0, clock_());
}

std::int16_t TraceLine::CTS() {
    const bool recorded = inner().isOpen();
    const std::int16_t cts = inner().CTS();
    if (recorded) sawCts(cts != 0, clock_());
    return cts;
}

std::vector<bool> TraceLine::runSteps(const std::vector<line::LineStep>& steps,
                                      std::int64_t& sdaMovedNs) {
    using Kind = line::LineStep::Kind;
    return runWatched(steps, sdaMovedNs, clock_(),
                      [this](const line::LineStep& s, bool sample, std::int64_t ns) {
                          if (s.kind == Kind::Sda) sawDtr(s.on, ns);
                          if (s.kind == Kind::Scl) sclTo(!s.on, ns);
                          if (s.kind == Kind::Sample) sawCts(sample, ns);
                      });
}

void TraceLine::sawDtr(bool on, std::int64_t ns) {
    dtrOn_ = on;
    record(Line::Dtr, dtrOn_, ns);
}

void TraceLine::sawCts(bool cts, std::int64_t ns) {
    record(Line::Cts, cts, ns);
    if (!dtrOn_ && sclHigh_ && !finished_) {
        // SDA is released by the master, so CTS shows what the slave does with it. Only while SCL
        // is high: a slave's bit is valid then, and a read with SCL low (the port's read-back
        // measurement) may show a level from before SDA last moved.
        const bool low = cts;
        if (!slaveLow_) {
            slaveLow_ = low;
        } else if (*slaveLow_ != low) {
            record(Line::Slave, low, ns);  // changed within the period: show it where it was seen
        }
    }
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

}  // namespace trace
