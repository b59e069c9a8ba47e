#include "sim/sim_board.h"

#include "line/port_text.h"

namespace sim {

SimBoard::SimBoard(BoardConfig config)
    : config_(std::move(config)),
      clock_(config_.clock),
      adapter_(config_.adapter, config_.adapterPhaseNs),
      chip_(config_.band, config_.coils, config_.timing, config_.identity),
      slave_(chip_, config_.senHigh ? I2cSlave::kSenHighAddress : I2cSlave::kAddress),
      memorySlave_(memory_, SerialMemory::kAddress) {
    chip_.setReset(config_.resetHeld);
    if (!config_.resetHeld) chip_.leftPoweredUp(config_.chipLeftIn);
    if (config_.interruptedRead && !config_.resetHeld) slave_.leftMidRead();
    busAt(clock_.nowNs());
}

std::int16_t SimBoard::OPENCOM(const char* portText) {
    CLOSECOM();
    clock_.spend(adapter_.lineCallNs());
    const int port = portText ? line::portNumber(portText).value_or(0) : 0;
    openFailure_.clear();
    setReadBack({});
    breakRefused_ = false;
    if (unplugged_) {
        openFailure_ = "the simulated board's adapter is unplugged";
        return 0;
    }
    if (config_.ports.count(port) == 0) {
        std::string on;
        for (int p : config_.ports) on += (on.empty() ? "COM" : ", COM") + std::to_string(p);
        openFailure_ = "no simulated board on COM" + std::to_string(port) + " (it is on " +
                       (on.empty() ? std::string("no port") : on) + ")";
        return 0;
    }
    openPort_ = port;
    // Opening raises DTR and RTS together (one driver call) and leaves TXD off.
    dtr_ = true;
    rts_ = true;
    txd_ = false;
    adapter_.opened();
    chip_.setReset(config_.resetHeld);
    linesChanged();
    return 1;
}

void SimBoard::unplug() {
    unplugged_ = true;
    openPort_ = 0;
}

void SimBoard::CLOSECOM() {
    // The port's lines stay as they were: a closed port no longer drives anything new.
    openPort_ = 0;
}

bool SimBoard::followPulls(std::int64_t atNs) {
    bool changed = false;
    const auto follow = [&](Wire& w, bool pulled) {
        if (pulled) {
            changed |= w.high;
            w = {false, -1};
        } else if (!w.high && w.risesAtNs < 0) {
            w.risesAtNs = later(atNs, config_.edges.riseNs);
        }
        if (w.risesAtNs >= 0 && w.risesAtNs <= atNs) {
            w = {true, -1};
            changed = true;
        }
    };
    follow(scl_, rts_);
    follow(sda_, sdaPulled());
    return changed;
}

void SimBoard::busAt(std::int64_t atNs) {
    // Let the slaves react until the bus is still: their own SDA changes happen only while SCL
    // is low, so a few passes are all it can take.
    followPulls(atNs);
    for (int pass = 0; pass < 4; ++pass) {
        if (config_.chipFitted) slave_.busLines(scl_.high, sda_.high, atNs);
        if (config_.memoryFitted) memorySlave_.busLines(scl_.high, sda_.high, atNs);
        if (!followPulls(atNs)) break;
    }
    tellCts(atNs);
}

void SimBoard::settle(std::int64_t nowNs) {
    while (true) {
        std::int64_t next = -1;
        for (const Wire* w : {&scl_, &sda_}) {
            if (w->risesAtNs >= 0 && w->risesAtNs <= nowNs && (next < 0 || w->risesAtNs < next))
                next = w->risesAtNs;
        }
        if (next < 0) return;
        busAt(next);
    }
}

void SimBoard::linesChanged() {
    linesChangedAt(clock_.nowNs());
}

void SimBoard::linesChangedAt(std::int64_t atNs) {
    // One time for both: a clock read between them (a real-time board, a busy machine) would
    // start a released line's rise late and may swallow a short clock pulse.
    settle(atNs);
    busAt(atNs);
}

bool SimBoard::ctsPin() const {
    switch (config_.cts) {
        case CtsWiring::NotWired:
            return false;
        case CtsWiring::StuckOn:
            return true;
        case CtsWiring::Sda:
            break;
    }
    return !sda_.high;
}

void SimBoard::followTxd() {
    const bool low = adapter_.txdLow(clock_.nowNs());
    if (low == txd_) return;
    txd_ = low;
    chip_.setReset(txd_ || config_.resetHeld);
    if (txd_) slave_.reset();
    linesChanged();
}

void SimBoard::DTR(int on) {
    if (!isOpen()) return;
    clock_.spend(adapter_.lineCallNs());
    followTxd();
    const bool wasPulling = dtr_;
    dtr_ = on != 0;
    sdaLetGo(wasPulling, clock_.nowNs());
    linesChanged();
}

void SimBoard::sdaLetGo(bool wasPulling, std::int64_t atNs) {
    settle(atNs);
    if (wasPulling && !dtr_ && scl_.high && sdaPulled() && !chip_.inReset()) {
        // The master lets SDA go with SCL high, meaning a STOP, but the chip keeps SDA low.
        slave_.fault("STOP lost: the chip still holds SDA low (read not ended with a NAK)", atNs);
    }
}

void SimBoard::drivePins(bool dtrOn, bool rtsOn, bool txdLow, std::int64_t atNs) {
    settle(atNs);
    if (txdLow != txd_) {
        txd_ = txdLow;
        chip_.setReset(txd_ || config_.resetHeld);
        if (txd_) slave_.reset();
    }
    if (rtsOn != rts_) {  // SCL first where both change: a bit-bang byte sets both at once
        rts_ = rtsOn;
        linesChangedAt(atNs);
    }
    const bool wasPulling = dtr_;
    dtr_ = dtrOn;
    sdaLetGo(wasPulling, atNs);
    linesChangedAt(atNs);
}

bool SimBoard::ctsAt(std::int64_t atNs) {
    settle(atNs);
    return adapter_.pinAt(atNs);
}

void SimBoard::RTS(int on) {
    if (!isOpen()) return;
    clock_.spend(adapter_.lineCallNs());
    followTxd();
    rts_ = on != 0;
    linesChanged();
}

void SimBoard::TXD(int on) {
    if (!isOpen()) return;
    clock_.spend(adapter_.lineCallNs());
    followTxd();
    const AdapterModel::BreakAnswer answer = adapter_.setBreak(on != 0, clock_.nowNs());
    breakRefused_ = answer.refused;
    clock_.spend(answer.blockNs);
    followTxd();
}

std::int16_t SimBoard::CTS() {
    if (!isOpen()) return 0;
    followTxd();
    settle(clock_.nowNs());
    // The read reports what the adapter knows when the request reaches it.
    const bool on = adapter_.ctsReported(clock_.nowNs());
    clock_.spend(adapter_.ctsReadNs());
    return on ? 1 : 0;
}

void SimBoard::DELAY(double ms) {
    clock_.delay(ms);
    settle(clock_.nowNs());
    if (isOpen()) followTxd();
}

// On the virtual clock priority means nothing; in real time the board stands for a real port, and
// the program asks for the priority it would ask for there.
void SimBoard::TIMEINIT() {}
void SimBoard::REALTIME() {
    if (config_.clock == SimClock::Mode::RealTime) priority_.raise();
}
void SimBoard::NORMALTIME() {
    priority_.restore();
}
void SimBoard::holdBusPriority(bool on) {
    if (config_.clock == SimClock::Mode::RealTime) busPriority_.hold(on, priority_);
}
std::string SimBoard::busPriority() const {
    return busPriority_.held() ? os::describe(busPriority_.grant()) : std::string();
}

}  // namespace sim
