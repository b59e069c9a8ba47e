/*
 * Rebuilds I2C transactions from the line levels it is told, each call being compared with the
 * levels of the one before. The bits gathered between START and STOP are cut into groups of nine,
 * eight data bits and the acknowledge, and become one line of text.
 */
#include "bus_decoder.h"

#include <cstdio>

namespace testing_support {

void BusDecoder::lines(bool dtrOn, bool rtsOn) {
    const bool sda = !dtrOn;
    const bool scl = !rtsOn;
    // A rising SCL is taken as a clock even if SDA changes in the same call; START and STOP need
    // SCL high before and after.
    if (scl && !scl_) {
        if (inFrame_) bits_.push_back(sda ? 1 : 0);
    } else if (scl && scl_ && sda != sda_) {
        if (!sda) {  // START
            if (inFrame_) out_.push_back("?restart");
            inFrame_ = true;
            bits_.clear();
        } else if (inFrame_) {  // STOP
            finish();
            inFrame_ = false;
        }
    }
    sda_ = sda;
    scl_ = scl;
}

// The newest bit is the one meant: with 10 bits in, this gives 0 and byteIndex() gives 1.
int BusDecoder::bitInByte() const {
    return inFrame_ && !bits_.empty() ? static_cast<int>((bits_.size() - 1) % 9) : -1;
}

int BusDecoder::byteIndex() const {
    return inFrame_ && !bits_.empty() ? static_cast<int>((bits_.size() - 1) / 9) : -1;
}

void BusDecoder::finish() {
    // A STOP from an idle bus (START and STOP with no clock between) is no transaction.
    if (bits_.empty()) {
        ++idleStops_;
        return;
    }
    // The STOP's own SCL rising edge is sampled as one stray bit; drop it.
    bits_.pop_back();
    if (bits_.empty() || bits_.size() % 9 != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "?%zu bits", bits_.size());
        out_.emplace_back(text);
        return;
    }
    std::string line;
    char hex[4];
    for (std::size_t i = 0; i < bits_.size(); i += 9) {
        int b = 0;
        for (std::size_t k = 0; k < 8; ++k) b = b * 2 + bits_[i + k];
        // Bit 7 of the first byte sets the direction for the whole transaction: reads show
        // acknowledges, writes show values.
        const bool read = bits_[7] == 1;
        if (i == 0) {
            std::snprintf(hex, sizeof hex, "%02X", b);
            line = std::string(read ? "R " : "W ") + hex + (read ? " " : "");
        } else if (read) {
            line += bits_[i + 8] == 0 ? 'A' : 'N';
        } else {
            std::snprintf(hex, sizeof hex, " %02X", b);
            line += hex;
        }
    }
    out_.push_back(line);
}

}  // namespace testing_support
