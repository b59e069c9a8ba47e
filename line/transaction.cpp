#include "line/transaction.h"

#include <algorithm>
#include <cstdio>

namespace line {

void Transaction::sda(bool on) {
    steps_.push_back({LineStep::Kind::Sda, on, 0});
    wait(pace_.stepMs());
}

void Transaction::scl(bool on) {
    steps_.push_back({LineStep::Kind::Scl, on, 0});
    wait(pace_.stepMs());
}

Transaction& Transaction::start() {
    ++starts_;
    sda(true);  // SDA falls while SCL is high: START
    scl(true);  // SCL low, ready for the first data bit
    return *this;
}

Transaction& Transaction::stop() {
    sda(true);   // SDA low (SCL may be low or high here)
    scl(false);  // SCL released
    sda(false);  // SDA rises while SCL is high: STOP, bus idle
    steps_.push_back({LineStep::Kind::Breath, false, 0});
    return *this;
}

Transaction& Transaction::out(std::int64_t value) {
    const auto byte = static_cast<unsigned>(value & 0xFF);
    for (unsigned mask = 0x80; mask != 0; mask >>= 1) {
        sda((byte & mask) == 0);  // a 0 bit pulls SDA low; SCL is low while it changes
        scl(false);               // SCL high: the slave samples the bit
        scl(true);
    }
    // Acknowledge clock: SDA released so the slave can pull it low, read while SCL is high.
    sda(false);
    scl(false);
    sample();
    wait(pace_.stepMs());
    steps_.push_back({LineStep::Kind::Scl, true, 0});  // SCL low: the slave's next bit goes up
    wait(pace_.ackPauseMs());
    parts_.push_back(Part::Out);
    return *this;
}

Transaction& Transaction::in() {
    for (int bit = 0; bit < 8; ++bit) {
        steps_.push_back({LineStep::Kind::Scl, false, 0});  // SCL high: the slave's bit is valid
        wait(pace_.stepMs());
        sample();
        wait(pace_.stepMs());
        scl(true);  // SCL low: the slave puts up its next bit
    }
    parts_.push_back(Part::In);
    return *this;
}

Transaction& Transaction::ack() {
    sda(true);  // SDA low through the acknowledge clock
    scl(false);
    scl(true);
    sda(false);  // released for the slave's next byte
    return *this;
}

Transaction& Transaction::nak() {
    sda(false);  // SDA stays released: no acknowledge
    scl(false);
    scl(true);
    return *this;
}

Transaction Transaction::write(BusPace pace, int addressByte, const std::vector<int>& bytes) {
    Transaction t(pace);
    t.start().out(addressByte);
    for (const int b : bytes) t.out(b);
    t.stop();
    return t;
}

Transaction Transaction::read(BusPace pace, int addressByte, int count) {
    Transaction t(pace);
    t.start().out(addressByte);
    for (int i = 0; i < count; ++i) {
        t.in();
        if (i + 1 < count) {
            t.ack();
        } else {
            t.nak();
        }
    }
    t.stop();
    return t;
}

std::size_t Transaction::samples() const {
    return static_cast<std::size_t>(std::count_if(steps_.begin(), steps_.end(), [](const auto& s) {
        return s.kind == LineStep::Kind::Sample;
    }));
}

Transaction::Result Transaction::results(const std::vector<bool>& samples) const {
    Result r;
    std::size_t at = 0;
    const auto next = [&] { return at < samples.size() && samples[at++]; };
    for (const Part p : parts_) {
        if (p == Part::Out) {
            r.acks.push_back(next() ? 1 : 0);  // CTS on: the slave held SDA low
            continue;
        }
        int value = 0;
        for (int mask = 0x80; mask != 0; mask >>= 1) {
            if (!next()) value += mask;  // CTS off: SDA high, a 1 bit
        }
        r.bytes.push_back(value);
    }
    return r;
}

std::string byteText(int value, bool acknowledged) {
    char text[8];
    std::snprintf(text, sizeof text, " %02X%c", value & 0xFF, acknowledged ? 'A' : 'N');
    return text;
}

std::string frameText(const std::vector<int>& bytes, const std::vector<int>& acks) {
    std::string text = !bytes.empty() && (bytes.front() & 1) != 0 ? "R" : "W";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += byteText(bytes[i], i < acks.size() && acks[i] != 0);
    }
    return text;
}

}  // namespace line
