/*
 * Writes a text dump of three wires: the header and starting levels first, then a time stamp and
 * the wires that differ from the last levels kept. Closing it, by finish or else by the
 * destructor, adds the idle tail once.
 */
#include "sim/vcd_writer.h"

namespace sim {

// The origin lies 1 ms before `nowNs`, so a change right at `nowNs` is stamped #1000.
VcdWriter::VcdWriter(const std::string& path, std::int64_t nowNs, bool scl, bool sda, bool rst)
    : out_(path), originNs_(nowNs - kIdleMarginNs), scl_(scl), sda_(sda), rst_(rst) {
    out_ << "$date simulated receiver board $end\n"
            "$version si4735 bench simulator $end\n"
            "$timescale 1 us $end\n"
            "$scope module board $end\n"
            "$var wire 1 ! SCL $end\n"
            "$var wire 1 \" SDA $end\n"
            "$var wire 1 # RST $end\n"
            "$upscope $end\n"
            "$enddefinitions $end\n"
            "#0\n$dumpvars\n"
         << scl << "!\n"
         << sda << "\"\n"
         << rst << "#\n$end\n";
    lastUs_ = 0;
}

VcdWriter::~VcdWriter() {
    // Turns the last stamp back into board time: after #1500 the dump ends with #2501 and #2502.
    if (!finished_) finish((lastUs_ + 1) * 1000 + originNs_);
}

void VcdWriter::stamp(std::int64_t nowNs) {
    // Round to microseconds but never backwards, so that every change keeps its order.
    std::int64_t us = (nowNs - originNs_) / 1000;
    if (us < lastUs_) us = lastUs_;
    if (us != lastUs_) out_ << '#' << us << '\n';
    lastUs_ = us;
}

void VcdWriter::change(std::int64_t nowNs, bool scl, bool sda, bool rst) {
    if (finished_ || (scl == scl_ && sda == sda_ && rst == rst_)) return;
    stamp(nowNs);
    if (scl != scl_) out_ << scl << "!\n";
    if (sda != sda_) out_ << sda << "\"\n";
    if (rst != rst_) out_ << rst << "#\n";
    scl_ = scl;
    sda_ = sda;
    rst_ = rst;
}

void VcdWriter::finish(std::int64_t nowNs) {
    if (finished_) return;
    finished_ = true;
    stamp(nowNs + kIdleMarginNs);
    out_ << '#' << lastUs_ + 1 << '\n';
    out_.flush();
}

}  // namespace sim
