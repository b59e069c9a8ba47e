#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Follows SDA/SCL edge by edge (SDA = not DTR, SCL = not RTS, as the master drives them) and
// collects the transactions: "W 22 20 00 22 60 00" for a write, "R 23 AAAAAAAN" for a read of
// eight bytes acked by the master except the last. Malformed ones show up as "?...".
class BusDecoder {
  public:
    void lines(bool dtrOn, bool rtsOn);
    const std::vector<std::string>& transactions() const { return out_; }
    // STOPs seen on an idle bus: a START and a STOP with no clock between (the bus idled).
    int idleStops() const { return idleStops_; }

    // Where the clock stands inside the current transaction, for a fake slave: the bit being
    // sampled now (0..7 data, 8 acknowledge) of byte `byteIndex`; -1 outside a transaction.
    int bitInByte() const;
    int byteIndex() const;
    bool isRead() const { return bits_.size() >= 8 && bits_[7] == 1; }

  private:
    void finish();

    bool sda_ = true;  // released lines read high
    bool scl_ = true;
    bool inFrame_ = false;
    std::vector<int> bits_;  // sampled on SCL rising edges
    std::vector<std::string> out_;
    int idleStops_ = 0;
};

}  // namespace testing_support
