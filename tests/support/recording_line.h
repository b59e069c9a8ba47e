#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "bus_decoder.h"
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

// A line interface that records every call and waits for nothing: its clock moves by the waits
// alone. Ports named in `openable` ("COM2") open, with DTR and RTS on as a real port does. CTS
// reads SDA: on while DTR pulls it low; otherwise it plays a chip: `ackLevel` in acknowledge
// slots, the queued reply bytes in the data bits of read transactions, `ctsIdle` otherwise (and
// once the queue is empty).
class RecordingLine final : public line::LineInterface {
  public:
    std::vector<LineCall> calls;
    std::set<std::string> openable{"COM2"};
    int ctsIdle = 0;   // 0: nothing holds SDA low, so unanswered bits read 1
    int ackLevel = 0;  // 1: the chip acknowledges every byte
    // From this byte of a write on (0: the address), the chip lets the acknowledge slot go high,
    // as a device does with a byte it refuses; -1: every byte as ackLevel says.
    int nakFromByte = -1;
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
    void DELAY(double ms) override;
    void TIMEINIT() override { record({LineCall::TimeInit}); }
    void REALTIME() override { record({LineCall::RealTime}); }
    void NORMALTIME() override { record({LineCall::NormalTime}); }
    bool isOpen() const override { return open_; }
    std::int64_t nowNs() const override { return nowNs_; }
    // The port goes away by itself, as a pulled USB adapter does.
    void vanish() { open_ = false; }

    // Bytes the chip answers with, in order, across read transactions; also makes it ack.
    void queueReply(std::initializer_list<int> bytes);
    void queueReply(const std::vector<int>& bytes);
    void clear() { calls.clear(); }

  private:
    void record(LineCall call);

    bool open_ = false;
    std::int64_t nowNs_ = 0;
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
