#include "recording_line.h"

#include <cstdio>
#include <string_view>

namespace testing_support {

std::int16_t RecordingLine::OPENCOM(const char* portText) {
    const std::string text = portText;
    const std::string port = text.substr(0, text.find(':'));
    const int ok = openable.count(port) != 0 ? 1 : 0;
    record({LineCall::Open, ok, 0, text});
    return static_cast<std::int16_t>(ok);
}

std::int16_t RecordingLine::CTS() {
    int v = ctsIdle;
    if (!ctsScript_.empty()) {
        v = ctsScript_.front();
        ctsScript_.pop_front();
    }
    record({LineCall::Cts, v});
    return static_cast<std::int16_t>(v);
}

void RecordingLine::scriptReply(int frameBytes, std::initializer_list<int> reply) {
    for (int i = 0; i < frameBytes + 1; ++i) ctsScript_.push_back(1);  // acks, read address too
    for (int byte : reply) {
        for (int mask = 0x80; mask != 0; mask >>= 1) ctsScript_.push_back((byte & mask) ? 0 : 1);
    }
}

double RecordingLine::totalDelayMs() const {
    double sum = 0;
    for (const auto& c : calls) sum += c.ms;
    return sum;
}

void RecordingLine::record(LineCall call) {
    calls.push_back(call);
    if (onCall) onCall(calls.back());
}

namespace {

struct Decoder {
    bool sda = true;  // released lines read high
    bool scl = true;
    bool inFrame = false;
    std::vector<int> bits;  // bits of the current transaction, sampled on SCL rising edges
    std::vector<std::string> out;

    void finish() {
        // A STOP from an idle bus (START and STOP with no clock between) is no transaction.
        if (bits.empty()) return;
        // The STOP's own SCL rising edge is sampled as one stray bit; drop it.
        bits.pop_back();
        if (bits.size() % 9 != 0 || bits.empty()) {
            out.push_back("?" + std::to_string(bits.size()) + " bits");
            return;
        }
        std::vector<int> bytes;
        std::vector<int> nineth;
        for (std::size_t i = 0; i < bits.size(); i += 9) {
            int b = 0;
            for (std::size_t k = 0; k < 8; ++k) b = b * 2 + bits[i + k];
            bytes.push_back(b);
            nineth.push_back(bits[i + 8]);
        }
        char hex[4];
        std::string line;
        if (bytes[0] & 1) {
            std::snprintf(hex, sizeof hex, "%02X", bytes[0]);
            line = "R " + std::string(hex) + " ";
            for (std::size_t i = 1; i < bytes.size(); ++i) line += nineth[i] == 0 ? 'A' : 'N';
        } else {
            line = "W";
            for (int b : bytes) {
                std::snprintf(hex, sizeof hex, "%02X", b);
                line += " " + std::string(hex);
            }
        }
        out.push_back(line);
    }

    void set(bool newSda, bool newScl) {
        if (newScl && !scl) {
            if (inFrame) bits.push_back(newSda ? 1 : 0);
        } else if (scl && newScl && sda != newSda) {
            if (!newSda) {  // START
                if (inFrame) out.push_back("?restart");
                inFrame = true;
                bits.clear();
            } else if (inFrame) {  // STOP
                finish();
                inFrame = false;
            }
        }
        sda = newSda;
        scl = newScl;
    }
};

}  // namespace

std::vector<std::string> decodeTransactions(const std::vector<LineCall>& calls) {
    Decoder d;
    bool dtr = false;
    bool rts = false;
    for (const auto& c : calls) {
        if (c.kind == LineCall::Dtr) dtr = c.value != 0;
        if (c.kind == LineCall::Rts) rts = c.value != 0;
        if (c.kind == LineCall::Dtr || c.kind == LineCall::Rts) d.set(!dtr, !rts);
    }
    return d.out;
}

std::vector<std::vector<int>> decodeWrites(const std::vector<LineCall>& calls) {
    std::vector<std::vector<int>> frames;
    for (const std::string& t : decodeTransactions(calls)) {
        if (t.rfind("W", 0) != 0) continue;
        std::vector<int> bytes;
        for (std::size_t i = 2; i + 1 < t.size() + 1; i += 3) {
            bytes.push_back(std::stoi(t.substr(i, 2), nullptr, 16));
        }
        frames.push_back(bytes);
    }
    return frames;
}

}  // namespace testing_support
