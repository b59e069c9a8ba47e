/*
 * Plays an I2C chip behind a serial port: OPENCOM, DTR and RTS feed the line states to a live
 * decoder, and CTS asks that decoder which bit of which byte is due before it chooses its answer.
 * Every call is recorded after the state it changes. decodeTransactions and transcript later
 * replay the recorded DTR and RTS changes through a fresh decoder to get the bus traffic back as
 * text.
 */
#include "recording_line.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "os/time_units.h"

namespace testing_support {

void PrintTo(const LineCall& call, std::ostream* os) {
    // Indexed by kind, so the order must match LineCall::Kind, and a kind added there needs its
    // name at the same place.
    static const char* const names[] = {"OPENCOM",  "CLOSECOM",  "DTR",   "RTS",
                                        "TXD",      "CTS",       "DELAY", "TIMEINIT",
                                        "REALTIME", "NORMALTIME"};
    *os << names[call.kind];
    switch (call.kind) {
        case LineCall::Open:
            *os << "(" << call.text << ")=" << call.value;
            break;
        case LineCall::Dtr:
        case LineCall::Rts:
        case LineCall::Txd:
        case LineCall::Cts:
            *os << " " << call.value;
            break;
        case LineCall::Delay:
            *os << " " << call.ms;
            break;
        default:
            break;
    }
}

std::int16_t RecordingLine::OPENCOM(const char* portText) {
    const std::string text = portText;
    // The port is the text before the first colon: "COM2:9600,N,8,1" gives "COM2", and a text
    // without a colon is taken whole.
    const std::string port = text.substr(0, text.find(':'));
    const int ok = openable.count(port) != 0 ? 1 : 0;
    open_ = ok != 0;
    setReadBack({});
    // A refused open leaves DTR and RTS as they were and is still recorded, with value 0.
    if (open_) {
        dtr_ = true;
        rts_ = true;
        live_.lines(dtr_, rts_);
    }
    record({LineCall::Open, ok, 0, text});
    return static_cast<std::int16_t>(ok);
}

void RecordingLine::DELAY(double ms) {
    if (ms > 0) nowNs_ += os::nsOfMs(ms);
    record({LineCall::Delay, 0, ms});
}

void RecordingLine::DTR(int on) {
    dtr_ = on != 0;
    live_.lines(dtr_, rts_);
    record({LineCall::Dtr, on});
}

void RecordingLine::RTS(int on) {
    rts_ = on != 0;
    live_.lines(dtr_, rts_);
    record({LineCall::Rts, on});
}

std::int16_t RecordingLine::CTS() {
    int v = ctsIdle;
    const int bit = live_.bitInByte();
    if (bit == 8) {
        // With nakFromByte at 2, bytes 0 and 1 of a write get ackLevel and those from 2 on get 0.
        const bool refused =
            nakFromByte >= 0 && !live_.isRead() && live_.byteIndex() >= nakFromByte;
        v = refused ? 0 : ackLevel;
    } else if (bit >= 0 && live_.byteIndex() >= 1 && live_.isRead()) {
        // Bit 0 takes the next reply byte and the later bits reuse it, so bit 0 must be read just
        // once per byte: a second read would use up another reply. For 0xA5, bit 0 gives CTS 0 and
        // bit 1 gives 1. With the queue empty, -1 leaves ctsIdle as the answer.
        if (bit == 0) {
            currentByte_ = -1;
            if (!reply_.empty()) {
                currentByte_ = reply_.front();
                reply_.pop_front();
            }
        }
        if (currentByte_ >= 0) v = (currentByte_ & (0x80 >> bit)) ? 0 : 1;  // a 0 bit holds SDA low
    }
    if (dtr_) v = 1;  // the master itself pulls SDA low
    record({LineCall::Cts, v});
    return static_cast<std::int16_t>(v);
}

void RecordingLine::queueReply(std::initializer_list<int> bytes) {
    queueReply(std::vector<int>(bytes));
}

void RecordingLine::queueReply(const std::vector<int>& bytes) {
    ackLevel = 1;
    reply_.insert(reply_.end(), bytes.begin(), bytes.end());
}

void RecordingLine::record(LineCall call) {
    calls.push_back(call);
    // The observer finds the call already stored; its reference points into calls and holds only
    // until that list changes.
    if (onCall) onCall(calls.back());
}

std::vector<std::string> decodeTransactions(const std::vector<LineCall>& calls) {
    BusDecoder d;
    bool dtr = false;
    bool rts = false;
    for (const auto& c : calls) {
        if (c.kind == LineCall::Dtr) dtr = c.value != 0;
        if (c.kind == LineCall::Rts) rts = c.value != 0;
        if (c.kind == LineCall::Dtr || c.kind == LineCall::Rts) d.lines(dtr, rts);
    }
    return d.transactions();
}

std::vector<std::string> transcript(const std::vector<LineCall>& calls) {
    std::vector<std::string> out;
    BusDecoder d;
    bool dtr = false;
    bool rts = false;
    std::size_t transactions = 0;
    int idleStops = 0;
    bool busStep = false;  // the last call changed a bus line or read CTS: its wait is the bus's
    char text[48];
    for (const LineCall& c : calls) {
        switch (c.kind) {
            case LineCall::Dtr:
            case LineCall::Rts:
                (c.kind == LineCall::Dtr ? dtr : rts) = c.value != 0;
                d.lines(dtr, rts);
                // A transaction appears at the line change that completes it; the counter keeps
                // earlier ones from being listed again.
                for (; transactions < d.transactions().size(); ++transactions) {
                    out.push_back(d.transactions()[transactions]);
                }
                for (; idleStops < d.idleStops(); ++idleStops) out.emplace_back("stop");
                break;
            case LineCall::Delay:
                // Only the first wait after a line change or CTS read is the bus's: DTR 1, DELAY
                // 0.2, DELAY 500 lists just "wait 500", because the first DELAY clears busStep.
                if (!busStep) {
                    std::snprintf(text, sizeof text, "wait %g", c.ms);
                    out.emplace_back(text);
                }
                break;
            case LineCall::Cts:
                break;
            default: {
                std::ostringstream routine;
                PrintTo(c, &routine);
                out.push_back(routine.str());
            }
        }
        busStep = c.kind == LineCall::Dtr || c.kind == LineCall::Rts || c.kind == LineCall::Cts;
    }
    return out;
}

}  // namespace testing_support
