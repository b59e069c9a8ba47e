#include "line/ftdi_line.h"

#include <algorithm>
#include <cmath>

#include "line/bus_pace.h"
#include "line/port_text.h"
#include "os/time_units.h"

namespace line {
namespace {

namespace pin = line::ftdi_pin;

// The latency timer: a short packet of read-back leaves the chip after this long, ms.
constexpr int kLatencyMs = 1;
// Reads that bring nothing in a row before a chip is given up for gone.
constexpr int kMostEmptyReads = 2000;

}  // namespace

FtdiLine::FtdiLine(line::FtdiDriver& driver, int port, line::FtdiAddress address)
    : driver_(driver), port_(port), address_(std::move(address)) {}

FtdiLine::~FtdiLine() {
    CLOSECOM();
}

std::int16_t FtdiLine::OPENCOM(const char* portText) {
    CLOSECOM();
    failure_.clear();
    setReadBack({});
    const std::optional<int> port = portText ? line::portNumber(portText) : std::nullopt;
    if (port != port_) {
        failure_ = "no FTDI chip is mapped to COM" + std::to_string(port.value_or(0));
        return 0;
    }
    // The order the library wants: the bit mode, then the clock (only then multiplied for
    // bit-bang), the latency timer at its least, the chip's stale read-back dropped.
    if (!driver_.open(address_) || !driver_.setBitBang(true, pin::kOutputs) ||
        !driver_.setLatencyTimer(kLatencyMs) || !driver_.purgeReceive()) {
        failure_ = driver_.error();
        letGo();
        return 0;
    }
    open_ = true;
    clockFor(line::kStandardStepMs);
    // As a serial port opens: DTR and RTS on, TXD off.
    pins_ = static_cast<std::uint8_t>(pin::kAllOff & ~pin::kDtr & ~pin::kRts);
    transfer({pins_});
    return open_ ? 1 : 0;
}

void FtdiLine::CLOSECOM() {
    if (!open_) return;
    open_ = false;
    letGo();
}

void FtdiLine::fail() {
    failure_ = driver_.error();
    open_ = false;
    letGo();
}

void FtdiLine::letGo() {
    // The UART again (where the chip still answers), so that the serial driver the library
    // gives back finds a serial port.
    driver_.setBitBang(false, 0);
    driver_.close();
}

void FtdiLine::clockFor(double tickMs) {
    const auto hz = static_cast<int>(std::lround(1000.0 / tickMs));
    if (hz == clockHz_) return;
    const int perBaud = driver_.chip().clockPerBaud;
    if (!driver_.setBaudRate(std::max(1, hz / perBaud))) {
        fail();
        return;
    }
    clockHz_ = hz;
}

std::vector<std::uint8_t> FtdiLine::transfer(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> read;
    read.reserve(bytes.size());
    // Chunks of whole packets: each but the last leaves the chip as soon as it is read.
    const int packet = driver_.chip().packetData();
    const auto chunk =
        static_cast<std::size_t>(std::max(packet, driver_.chip().chunkBytes / packet * packet));
    for (std::size_t at = 0; open_ && at < bytes.size(); at += chunk) {
        const auto n = static_cast<int>(std::min(chunk, bytes.size() - at));
        if (driver_.write(bytes.data() + at, n) != n) {
            fail();
            break;
        }
        // Every byte written gives a sample: all of this chunk's, before the next chunk.
        const std::size_t want = read.size() + static_cast<std::size_t>(n);
        std::uint8_t buffer[512];
        for (int empty = 0; open_ && read.size() < want;) {
            const int got =
                driver_.read(buffer, static_cast<int>(std::min(sizeof buffer, want - read.size())));
            if (got < 0 || (got == 0 && ++empty > kMostEmptyReads)) {
                fail();
                break;
            }
            read.insert(read.end(), buffer, buffer + got);
        }
    }
    if (!open_) read.clear();
    return read;
}

FtdiLine::PinStates FtdiLine::pinStates(const std::vector<line::LineStep>& steps, double tickMs,
                                        std::uint8_t pins) {
    PinStates p;
    p.pinsAfter = pins;
    // Each step of the bus at a tick of its own: an event (a line change, a read of CTS) comes
    // as many ticks after the one before as the waits between them ask for, one at least; the
    // ticks between hold the pins as they stand.
    std::size_t last = 0;
    bool first = true;
    double owedMs = 0;
    // Whole ticks for a wait, never fewer than it asks for (the chip's clock may tick a little
    // faster than the step: its divider is whole).
    const auto ticksOf = [tickMs](double ms) {
        return static_cast<std::size_t>(std::ceil(ms / tickMs - 1e-6));
    };
    const auto slotAfterWait = [&] {
        const std::size_t ticks = std::max<std::size_t>(1, ticksOf(owedMs));
        owedMs = 0;
        return first ? 0 : last + ticks;
    };
    const auto fillTo = [&](std::size_t slot) {
        while (p.bytes.size() < slot) p.bytes.push_back(p.pinsAfter);
    };
    for (const line::LineStep& s : steps) {
        switch (s.kind) {
            case line::LineStep::Kind::Wait:
                owedMs += s.ms;
                continue;
            case line::LineStep::Kind::Breath:
                continue;
            case line::LineStep::Kind::Sda:
            case line::LineStep::Kind::Scl: {
                const std::size_t slot = slotAfterWait();
                fillTo(slot);
                const std::uint8_t bit =
                    s.kind == line::LineStep::Kind::Sda ? pin::kDtr : pin::kRts;
                p.pinsAfter =
                    static_cast<std::uint8_t>(s.on ? p.pinsAfter & ~bit : p.pinsAfter | bit);
                p.bytes.push_back(p.pinsAfter);
                last = slot;
                break;
            }
            case line::LineStep::Kind::Sample:
                // The pins as read just before the byte of this tick goes out.
                last = slotAfterWait();
                p.samples.push_back(last);
                break;
        }
        first = false;
    }
    // The waits at the end on the wire too, and a byte after the last sample to read it by.
    const std::size_t end = first ? 0 : last + ticksOf(owedMs);
    fillTo(std::max(end, p.samples.empty() ? 0 : p.samples.back() + 1));
    return p;
}

std::vector<bool> FtdiLine::runSteps(const std::vector<line::LineStep>& steps, std::int64_t&) {
    double tickMs = line::kStandardStepMs;
    for (const line::LineStep& s : steps) {
        if (s.kind == line::LineStep::Kind::Wait) tickMs = std::min(tickMs, s.ms);
    }
    clockFor(std::max(tickMs, line::kShortestStepMs));
    const double clockTickMs = 1000.0 / std::max(clockHz_, 1);
    PinStates p = pinStates(steps, clockTickMs, pins_);
    // A short last packet waits in the chip for its latency timer; where holding the lines for
    // the ticks that fill it is quicker, they are held (the bus is idle or waiting then).
    const auto packet = static_cast<std::size_t>(driver_.chip().packetData());
    const std::size_t fill = (packet - p.bytes.size() % packet) % packet;
    if (static_cast<double>(fill) * clockTickMs < kLatencyMs) {
        p.bytes.insert(p.bytes.end(), fill, p.pinsAfter);
    }
    const std::vector<std::uint8_t> read = open_ ? transfer(p.bytes) : std::vector<std::uint8_t>{};
    pins_ = p.pinsAfter;
    std::vector<bool> samples;
    for (const std::size_t at : p.samples) {
        // CTS on: its pin low. A closed port reads off, as the serial path does.
        samples.push_back(at < read.size() && (read[at] & pin::kCts) == 0);
    }
    return samples;
}

void FtdiLine::setPin(std::uint8_t bit, bool on) {
    if (!open_) return;
    pins_ = static_cast<std::uint8_t>(on ? pins_ & ~bit : pins_ | bit);
    transfer({pins_});
}

void FtdiLine::DTR(int on) {
    setPin(pin::kDtr, on != 0);
}

void FtdiLine::RTS(int on) {
    setPin(pin::kRts, on != 0);
}

void FtdiLine::TXD(int on) {
    // A break on the serial path: the pin held low, for as long as asked.
    setPin(pin::kTxd, on != 0);
}

std::int16_t FtdiLine::CTS() {
    if (!open_) return 0;
    const std::vector<std::uint8_t> read = transfer({pins_});
    return !read.empty() && (read.front() & pin::kCts) == 0 ? 1 : 0;
}

void FtdiLine::DELAY(double ms) {
    driver_.wait(ms);
}

}  // namespace line
