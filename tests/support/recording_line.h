#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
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

// A line interface that records every call and waits for nothing. Ports named in `openable`
// ("COM2") open; CTS answers from a script queue, then `ctsIdle`.
class RecordingLine final : public line::LineInterface {
public:
    std::vector<LineCall> calls;
    std::set<std::string> openable{"COM2"};
    int ctsIdle = 0;  // 0: nothing holds SDA low, so every read bit is 1 and nothing is acked
    std::function<void(const LineCall&)> onCall;  // observer, e.g. to snapshot widgets

    std::int16_t OPENCOM(const char* portText) override;
    void CLOSECOM() override { record({LineCall::Close}); }
    void DTR(int on) override { record({LineCall::Dtr, on}); }
    void RTS(int on) override { record({LineCall::Rts, on}); }
    void TXD(int on) override { record({LineCall::Txd, on}); }
    std::int16_t CTS() override;
    void DELAY(double ms) override { record({LineCall::Delay, 0, ms}); }
    void TIMEINIT() override { record({LineCall::TimeInit}); }
    void REALTIME() override { record({LineCall::RealTime}); }
    void NORMALTIME() override { record({LineCall::NormalTime}); }

    // Scripts CTS for a chip that acknowledges a command frame of `frameBytes` bytes (address
    // included) and then its read address, and answers with `reply`.
    void scriptReply(int frameBytes, std::initializer_list<int> reply);
    void clear() { calls.clear(); }

    // Sum of all DELAY arguments, ms.
    double totalDelayMs() const;

private:
    void record(LineCall call);
    std::deque<int> ctsScript_;
};

// The bus transactions in a list of calls, decoded from the DTR/RTS changes alone (SDA = not
// DTR, SCL = not RTS): "W 22 20 00 22 60 00" for a write, "R 23 AAAAAAAN" for a read of eight
// bytes acked by the master except the last. Anything malformed shows up as "?...".
std::vector<std::string> decodeTransactions(const std::vector<LineCall>& calls);

// Only the write frames of decodeTransactions, as byte lists.
std::vector<std::vector<int>> decodeWrites(const std::vector<LineCall>& calls);

}  // namespace testing_support
