/*
 * Writes level changes as value change dump text while it runs. The constructor puts out the
 * header and starting levels, then each change passes through stamp(), which shares the last
 * written time with finish() so that time never runs back.
 */
#include "trace/vcd_writer.h"

namespace trace {
namespace {
// Identifier characters of the signals: '!', '"', '#' ...
char idOf(std::size_t index) {
    return static_cast<char>('!' + index);
}
}  // namespace

VcdWriter::VcdWriter(const std::string& path, std::int64_t nowNs,
                     const std::vector<Signal>& channels)
    : out_(path), originNs_(nowNs - kIdleMarginNs) {
    out_ << "$date si4735 bench $end\n"
            "$version si4735 bench line trace $end\n"
            "$timescale 1 us $end\n"
            "$scope module bench $end\n";
    for (std::size_t i = 0; i < channels.size(); ++i) {
        out_ << "$var wire 1 " << idOf(i) << ' ' << channels[i].name << " $end\n";
    }
    out_ << "$upscope $end\n"
            "$enddefinitions $end\n"
            "#0\n$dumpvars\n";
    for (std::size_t i = 0; i < channels.size(); ++i) {
        out_ << channels[i].level << idOf(i) << '\n';
        levels_.push_back(channels[i].level);
    }
    out_ << "$end\n";
    out_.flush();
}

VcdWriter::~VcdWriter() {
    // Turns the last stamp back into nanoseconds, one microsecond on: after #5000 the dump closes
    // with #6001 and #6002.
    if (!finished_) finish((lastUs_ + 1) * 1000 + originNs_);
}

void VcdWriter::stamp(std::int64_t nowNs) {
    // Round to microseconds but never backwards, so that every change keeps its order.
    std::int64_t us = (nowNs - originNs_) / 1000;
    // A change at 1003 after one at 1005 is written under #1005, with no new time line.
    if (us < lastUs_) us = lastUs_;
    if (us != lastUs_) out_ << '#' << us << '\n';
    lastUs_ = us;
}

void VcdWriter::change(std::int64_t nowNs, std::size_t index, bool level) {
    if (finished_ || index >= levels_.size() || levels_[index] == level) return;
    stamp(nowNs);
    out_ << level << idOf(index) << '\n';
    levels_[index] = level;
}

void VcdWriter::finish(std::int64_t nowNs) {
    if (finished_) return;
    finished_ = true;
    stamp(nowNs + kIdleMarginNs);
    out_ << '#' << lastUs_ + 1 << '\n';
    out_.flush();
}

}  // namespace trace
