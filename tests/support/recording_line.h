#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "line/line_interface.h"

namespace testing_support {

// One call of the line interface as the recording fake saw it.
struct LineCall {
    enum Kind { Open, Close, Dtr, Rts, Txd, Cts, Delay, TimeInit, RealTime, NormalTime };
    Kind kind;
    int value = 0;       // DTR/RTS/TXD argument, CTS and OPENCOM result
    double ms = 0;       // DELAY argument
    std::string text{};  // OPENCOM argument

    friend bool operator==(const LineCall&, const LineCall&) = default;
};

// Readable test failure output: "OPENCOM(COM2:9600,N,8,1)=1", "DTR 1", "DELAY 0.2".
void PrintTo(const LineCall& call, std::ostream* os);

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

// A line interface that records every call and waits for nothing. Ports named in `openable`
// ("COM2") open. CTS plays a chip: `ackLevel` in acknowledge slots, the queued reply bytes in
// the data bits of read transactions, `ctsIdle` otherwise (and once the queue is empty).
class RecordingLine final : public line::LineInterface {
  public:
    std::vector<LineCall> calls;
    std::set<std::string> openable{"COM2"};
    int ctsIdle = 0;   // 0: nothing holds SDA low, so unanswered bits read 1
    int ackLevel = 0;  // 1: the chip acknowledges every byte
    std::function<void(const LineCall&)> onCall;  // observer, e.g. to snapshot widgets

    std::int16_t OPENCOM(const char* portText) override;
    void CLOSECOM() override {
        open_ = false;
        record({LineCall::Close});
    }
    void DTR(int on) override;
    void RTS(int on) override;
    void TXD(int on) override { record({LineCall::Txd, on}); }
    std::int16_t CTS() override;
    void DELAY(double ms) override { record({LineCall::Delay, 0, ms}); }
    void TIMEINIT() override { record({LineCall::TimeInit}); }
    void REALTIME() override { record({LineCall::RealTime}); }
    void NORMALTIME() override { record({LineCall::NormalTime}); }
    bool isOpen() const override { return open_; }
    // The port goes away by itself, as a pulled USB adapter does.
    void vanish() { open_ = false; }

    // Bytes the chip answers with, in order, across read transactions; also makes it ack.
    void queueReply(std::initializer_list<int> bytes);
    void clear() { calls.clear(); }

  private:
    void record(LineCall call);

    bool open_ = false;
    bool dtr_ = false;
    bool rts_ = false;
    BusDecoder live_;
    std::deque<int> reply_;
    int currentByte_ = -1;
};

// The transactions in a list of recorded calls.
std::vector<std::string> decodeTransactions(const std::vector<LineCall>& calls);

// What a handler did, in order, as one line per step: each bus transaction as decoded
// ("W 22 40 00 03 E8 00", "R 23 AAAAAAAN"), "stop" for a STOP that idles the bus, each wait of
// its own ("wait 500"), and the other routines as PrintTo writes them ("TXD 1", "TIMEINIT",
// "REALTIME"). The bus's own waits, which follow each line change and CTS read, are part of
// their transaction and not listed.
std::vector<std::string> transcript(const std::vector<LineCall>& calls);

}  // namespace testing_support
