#include "sim/ftdi_chip.h"

#include <algorithm>

#include "os/time_units.h"

namespace sim {

namespace pin = line::ftdi_pin;

FtdiChipModel::FtdiChipModel(SimBoard& board, const line::FtdiChipType& type)
    : board_(board), type_(type) {}

bool FtdiChipModel::usable(const char* call) {
    calls_.emplace_back(call);
    if (!open_) {
        error_ = "the chip is not open";
        return false;
    }
    if (!board_.pluggedIn()) {
        // The handle stays the program's until it closes it.
        error_ = "the USB device went away";
        return false;
    }
    usbCall();
    return true;
}

void FtdiChipModel::usbCall() {
    runUntil(board_.nowNs() + kUsbCallNs);
}

void FtdiChipModel::wait(double ms) {
    if (ms > 0) runUntil(board_.nowNs() + os::nsAtLeastMs(ms));
}

bool FtdiChipModel::open(const line::FtdiAddress&) {
    calls_.emplace_back("open");
    if (!board_.pluggedIn()) {
        error_ = "no such device";
        return false;
    }
    open_ = true;
    bitBang_ = false;
    usbCall();
    return true;
}

bool FtdiChipModel::setBitBang(bool on, std::uint8_t outputs) {
    if (!usable(on ? "bitbang" : "uart")) return false;
    bitBang_ = on;
    outputs_ = on ? outputs : 0;
    clockHz_ = baud_;  // until a baud rate comes after the bit mode
    if (on) {
        drive(pins_, board_.nowNs());
    } else {
        // The UART with no tty open on it: DTR and RTS off, TXD at mark.
        board_.drivePins(false, false, false, board_.nowNs());
    }
    return true;
}

bool FtdiChipModel::setBaudRate(int baud) {
    if (!usable("baud") || baud <= 0) return false;
    baud_ = baud;
    clockHz_ = std::min(bitBang_ ? baud * type_.clockPerBaud : baud, type_.fastestClockHz);
    calls_.back() += " " + std::to_string(baud);
    return true;
}

bool FtdiChipModel::setLatencyTimer(int ms) {
    if (!usable("latency")) return false;
    if (ms < 1 || ms > 255) {
        error_ = "latency timer out of range";
        return false;
    }
    latencyNs_ = os::nsOfMs(ms);
    calls_.back() += " " + std::to_string(ms);
    return true;
}

bool FtdiChipModel::purgeReceive() {
    if (!usable("purge")) return false;
    unsent_.clear();
    ready_.clear();
    return true;
}

int FtdiChipModel::write(const std::uint8_t* data, int size) {
    if (!open_ || !board_.pluggedIn()) {
        error_ = "the USB device went away";
        return -1;
    }
    usbCall();
    // Each byte becomes a sample: the chip clocks only while it can keep what it reads.
    const auto room =
        static_cast<int>(type_.readBufferBytes) - static_cast<int>(held() + pending_.size());
    const int taken = std::clamp(room, 0, size);
    const std::int64_t periodNs = 1'000'000'000LL / std::max(clockHz_, 1);
    std::int64_t at = std::max(nextTickNs_, board_.nowNs());
    for (int i = 0; i < taken; ++i, at += periodNs) pending_.push_back({at, periodNs, data[i]});
    nextTickNs_ = at;
    if (taken == size) return size;
    // The rest never goes out: the write waits for room the host cannot make meanwhile.
    runUntil(board_.nowNs() + kWriteTimeoutNs);
    error_ = "write timed out: the chip's buffer is full, its read-back not read";
    return -1;
}

int FtdiChipModel::read(std::uint8_t* data, int size) {
    if (!open_ || !board_.pluggedIn()) {
        error_ = "the USB device went away";
        return -1;
    }
    usbCall();
    // One USB transfer: at most one packet, what is ready of it.
    const int n = std::min({size, type_.packetData(), static_cast<int>(ready_.size())});
    for (int i = 0; i < n; ++i) {
        data[i] = ready_.front();
        ready_.pop_front();
    }
    return n;
}

void FtdiChipModel::close() {
    if (!open_) return;
    calls_.emplace_back("close");
    // The chip stays in the mode it was left in: a program that forgets the UART leaves a tty
    // that sends and reads nothing.
    open_ = false;
    pending_.clear();
}

void FtdiChipModel::runUntil(std::int64_t untilNs) {
    for (;;) {
        const std::int64_t tick =
            pending_.empty()
                ? untilNs + 1
                : std::max(pending_.front().atNs, lastTickNs_ + pending_.front().periodNs);
        const std::int64_t flush =
            unsent_.empty() ? untilNs + 1 : unsent_.front().atNs + latencyNs_;
        const std::int64_t next = std::min(tick, flush);
        if (next > untilNs) break;
        if (next > board_.nowNs()) board_.DELAY(os::msOfNs(next - board_.nowNs()));
        if (flush <= tick) {
            // The latency timer: what the chip holds goes out in a short packet.
            const std::size_t n =
                std::min<std::size_t>(unsent_.size(), static_cast<std::size_t>(type_.packetData()));
            for (std::size_t i = 0; i < n; ++i) {
                ready_.push_back(unsent_.front().pins);
                unsent_.pop_front();
            }
            continue;
        }
        // A tick: the pins read, then the byte put out, both at one time however long the
        // program takes over them.
        const std::int64_t t = board_.nowNs();
        lastTickNs_ = t;
        unsent_.push_back({t, pinsAt(t)});
        drive(pending_.front().pins, t);
        pending_.pop_front();
        if (unsent_.size() >= static_cast<std::size_t>(type_.packetData())) {
            for (int i = 0; i < type_.packetData(); ++i) {
                ready_.push_back(unsent_.front().pins);
                unsent_.pop_front();
            }
        }
    }
    if (untilNs > board_.nowNs()) board_.DELAY(os::msOfNs(untilNs - board_.nowNs()));
}

void FtdiChipModel::drive(std::uint8_t pins, std::int64_t atNs) {
    pins_ = pins;
    if (!bitBang_) return;
    const auto low = [&](std::uint8_t p) { return (outputs_ & p) != 0 && (pins & p) == 0; };
    board_.drivePins(low(pin::kDtr), low(pin::kRts), low(pin::kTxd), atNs);
}

std::uint8_t FtdiChipModel::pinsAt(std::int64_t atNs) {
    // Outputs as driven, inputs high where nothing pulls them, CTS low while it is on.
    auto pins = static_cast<std::uint8_t>((pins_ & outputs_) | (~outputs_ & 0xFF));
    pins = static_cast<std::uint8_t>(pins & ~pin::kCts);
    if (!board_.ctsAt(atNs)) pins |= pin::kCts;
    return pins;
}

}  // namespace sim
