/*
 * Shares one tuner among the clients' commands, the periodic signal reading, RDS and band scans,
 * one piece of work at a time. Each call of turn first carries on what is under way, an RDS reply
 * or the current operation, and only then lets pick choose something new; nextTurnNs tells when
 * the next call has work. Operations are coroutines advanced by stepOperation, which waits out the
 * pauses they ask for without blocking. The time each kind spends is recorded by spend, and share
 * turns it into the fraction that pick weighs. Results leave through say.
 */
#include "modes/xdr/tuner_bus.h"

#include <algorithm>
#include <cmath>

#include "os/time_units.h"
#include "modes/xdr/xdr_lines.h"

namespace modes::xdr {
namespace {

using receiver::Steps;

// The grid value nearest to `kHz` (a half up).
long long onGrid(long long kHz, int grid) {
    // On a grid of 50, 87524 becomes 87500 and 87525 becomes 87550.
    return (kHz + grid / 2) / grid * grid;
}

}  // namespace

std::optional<ScanPlan> scanPlan(const ScanAsked& asked, const BandKhz& band) {
    const long long from = onGrid(asked.fromKhz, band.grid);
    const long long to = onGrid(asked.toKhz, band.grid);
    // Rounded down to whole grid steps, but at least one: on a grid of 50, 120 becomes 100 and 30
    // becomes 50.
    const long long step = std::max<long long>(band.grid, asked.stepKhz / band.grid * band.grid);
    if (!band.holds(from) || !band.holds(to) || from > to) return std::nullopt;
    // Both ends count: 87500 to 108000 by 100 is 20500 / 100 + 1 = 206 channels.
    if ((to - from) / step + 1 > kMostScanChannels) return std::nullopt;
    return ScanPlan{static_cast<int>(from), static_cast<int>(to), static_cast<int>(step)};
}

TunerBus::TunerBus(XdrTuner& tuner) : tuner_(tuner) {
    tuner_.rds().onGroup = [this](const receiver::RdsGroupRead& g) {
        std::vector<std::string> lines;
        if (std::optional<std::string> pi = piLine(g.group)) lines.push_back(*pi);
        lines.push_back(groupLine(g.group, fullRds));
        ++counts_.groups;
        say(std::move(lines));
    };
    signalDueNs_ = nowNs();
}

TunerBus::~TunerBus() {
    // The old callback holds `this`, and the tuner is only referenced here, so it may live on. A
    // function that does nothing takes its place, since calling an empty one would throw.
    tuner_.rds().onGroup = [](const receiver::RdsGroupRead&) {};
}

std::int64_t TunerBus::nowNs() const {
    return tuner_.receiver().line().nowNs();
}

void TunerBus::submit(int client, std::string line) {
    std::deque<std::string>& q = waiting_[client];
    // A line beyond the limit is dropped without an answer, so one client cannot grow its queue
    // without end.
    if (q.size() < mostWaiting) q.push_back(std::move(line));
}

void TunerBus::forget(int client) {
    waiting_.erase(client);
}

bool TunerBus::commandWaiting() const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [](const auto& w) { return !w.second.empty(); });
}

// Round robin: the first user after the last one served with a line waiting.
std::optional<std::string> TunerBus::nextCommand() {
    // upper_bound needs no entry for the last client served, whose queue may be gone by now. With
    // 1, 2 and 3 waiting and 2 served last, the order is 3, 1, 2.
    auto w = waiting_.upper_bound(lastServed_);
    for (std::size_t k = 0; k <= waiting_.size(); ++k, ++w) {
        if (w == waiting_.end()) w = waiting_.begin();
        if (w == waiting_.end()) break;
        if (w->second.empty()) continue;
        lastServed_ = w->first;
        std::string line = std::move(w->second.front());
        w->second.pop_front();
        if (w->second.empty()) waiting_.erase(w);
        return line;
    }
    return std::nullopt;
}

void TunerBus::scanWords(const std::string& text) {
    // XDR-GTK's "Sa87500 Sb108000 Sc100 Sf3 Sw108000 Sz0 S" may come as one line.
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty() || word[0] != 'S') continue;
        const std::optional<int> n = numberAfter(word, 2);
        const char what = word.size() > 1 ? word[1] : '\0';
        if (what == 'a' && n) scan_.asked.fromKhz = *n;
        if (what == 'b' && n) scan_.asked.toKhz = *n;
        // A step of zero or less is ignored and the earlier one stays. The values asked for
        // outlast the call, so limits and start may come in separate lines.
        if (what == 'c' && n && *n > 0) scan_.asked.stepKhz = *n;
        if (word != "S" && word != "Sm") continue;
        const std::optional<ScanPlan> plan = scanPlan(scan_.asked, bandKhz(tuner_.state().band));
        // A range the current band cannot take starts nothing and leaves a scan already running as
        // it was.
        if (!plan) continue;
        scan_.plan = plan;
        scan_.continuous = word == "Sm";
        scan_.running = true;
        scan_.sweepAgain();
    }
}

void TunerBus::cancelScan() {
    if (scan_.running) endScan(true);
}

void TunerBus::endScan(bool cancelled) {
    scan_.running = false;
    // The scan has moved the tuner away; pick sees this flag and retunes before any other work.
    scan_.retune = true;
    if (cancelled) say({""});
}

void TunerBus::turn() {
    const std::int64_t now = nowNs();
    receiver::RdsReader& rds = tuner_.rds();
    if (rds.awaitingReply()) {
        // Until the reply is fetched nothing else gets the tuner, not even when the reply is not
        // due yet.
        if (rds.waitNs() == 0) rdsTransaction();
        return;
    }
    if (op_) {
        // While the tuner starts, no reading can run beside the operation, so clients get the
        // no-signal line at the usual beat instead.
        if (tuner_.starting() && now >= signalDueNs_) {
            say({noSignalLine(tuner_.state().forcedMono)});
            signalDueNs_ = now + std::max(signalPeriodNs_, os::nsOfMs(tuner_.state().intervalMs));
        }
        if (now >= op_->dueNs) stepOperation();
        return;
    }
    pick(now);
}

void TunerBus::pick(std::int64_t now) {
    receiver::RdsReader& rds = tuner_.rds();
    if (scan_.retune) {
        scan_.retune = false;
        start(Kind::Command, retune());
        return;
    }
    const bool signalDue = !scan_.running && now >= signalDueNs_;
    const bool rdsWants = !scan_.running && rds.running() && rds.waitNs() == 0;
    const bool othersWait = signalDue || rdsWants || scan_.running;
    // Commands go first while their recent share is below the limit, or when nothing else wants
    // the tuner. Past it they wait, and one of the branches below is sure to run. A scan holds
    // back both the signal reading and RDS.
    if (commandWaiting() && (!othersWait || share(Kind::Command) < kCommandShare)) {
        start(Kind::Command, serveCommand(*nextCommand()));
    } else if (scan_.running) {
        start(Kind::Scan, scanChannel());
    } else if (signalDue) {
        start(Kind::Signal, readSignal());
    } else if (rdsWants) {
        rdsTransaction();
    }
}

std::int64_t TunerBus::nextTurnNs() const {
    const std::int64_t now = nowNs();
    receiver::RdsReader& rds = tuner_.rds();
    // The order of these checks follows turn and pick; a change there needs the same change here,
    // or the caller wakes too late or for nothing.
    if (rds.awaitingReply()) return now + rds.waitNs();
    if (op_) return tuner_.starting() ? std::min(op_->dueNs, signalDueNs_) : op_->dueNs;
    if (scan_.retune || scan_.running || commandWaiting()) return now;
    std::int64_t due = signalDueNs_;
    if (rds.running()) due = std::min(due, now + rds.waitNs());
    return due;
}

void TunerBus::start(Kind kind, Steps<void> steps) {
    op_.emplace(Operation{kind, std::move(steps)});
    stepOperation();
}

void TunerBus::stepOperation() {
    const std::int64_t before = nowNs();
    const double pauseMs = op_->steps.step();
    const std::int64_t after = nowNs();
    // Only time inside steps is counted, not the pauses between them.
    op_->busNs += after - before;
    spend(op_->kind, after - before);
    if (!op_->steps.done()) {
        op_->dueNs = after + os::nsOfMs(pauseMs);
        return;
    }
    if (op_->kind == Kind::Signal) {
        // Never more than its share of the bus: the beat at least what a read costs (on average:
        // behind an adapter that reports CTS late some reads cost more than others) over it.
        signalCostNs_ = signalCostNs_ == 0 ? op_->busNs
                                           : signalCostNs_ + (op_->busNs - signalCostNs_) / 8;
        // If the share were a tenth, an average read of 5 ms would make the beat at least 50 ms,
        // whatever shorter interval was asked for.
        signalPeriodNs_ = std::max(
            os::nsOfMs(tuner_.state().intervalMs),
            static_cast<std::int64_t>(static_cast<double>(signalCostNs_) / kSignalShare));
        // Counting from the last due time keeps the beat even when a read runs late, but the
        // backlog is capped at one period: with a period of 100, due at 1000 and done at 2000, the
        // next is due at 1900, not 1100.
        signalDueNs_ = std::max(signalDueNs_ + signalPeriodNs_, after - signalPeriodNs_);
    }
    op_.reset();
}

void TunerBus::rdsTransaction() {
    receiver::RdsReader& rds = tuner_.rds();
    const std::int64_t before = nowNs();
    rds.step();
    spend(Kind::Rds, nowNs() - before);
}

void TunerBus::spend(Kind kind, std::int64_t ns) {
    auto& [decayed, atNs] = recent_[kind];
    const std::int64_t now = nowNs();
    // A sum that fades with time: after kShareSpanNs without use about 37 % of it is left.
    decayed = decayed * std::exp(-static_cast<double>(now - atNs) / kShareSpanNs) +
              static_cast<double>(ns);
    atNs = now;
    switch (kind) {
        case Kind::Signal:
            counts_.signalBusNs += ns;
            break;
        case Kind::Rds:
            counts_.rdsBusNs += ns;
            break;
        case Kind::Command:
        // Scans are added to the commands' total here but have their own entry in `recent_`, so
        // scanning does not use up the commands' share.
        case Kind::Scan:
            counts_.commandBusNs += ns;
            break;
    }
}

double TunerBus::share(Kind kind) const {
    const auto found = recent_.find(kind);
    if (found == recent_.end()) return 0;
    const auto [decayed, atNs] = found->second;
    // Work that keeps the bus busy 30 % of the time settles near 0.3 × kShareSpanNs, which gives
    // 0.3. Fading up to now lets the share fall while the kind is idle.
    return decayed * std::exp(-static_cast<double>(nowNs() - atNs) / kShareSpanNs) /
           kShareSpanNs;
}

// The line is taken by value because the coroutine outlives the call that starts it; a reference
// could dangle after the first pause.
Steps<void> TunerBus::serveCommand(std::string line) {
    ++counts_.commands;
    const receiver::Band before = tuner_.state().band;
    const std::vector<std::string> reply = co_await tuner_.command(std::move(line));
    // A band change ends a scan: its channels were the other band's.
    if (scan_.running && tuner_.state().band != before) {
        scan_.running = false;
        say({""});
    }
    if (!reply.empty()) say(reply);
}

Steps<void> TunerBus::readSignal() {
    const SignalReading s = co_await tuner_.readSignal();
    if (!s.read) co_return;
    ++counts_.signalLines;
    say({signalLine(s.rssiDbuv, s.stereo, tuner_.state().forcedMono)});
}

Steps<void> TunerBus::scanChannel() {
    const std::optional<ScanPoint> p = co_await tuner_.scanChannel(static_cast<int>(scan_.atKhz));
    // Each channel is an operation of its own, so commands get in between channels, and a cancel
    // may arrive during a pause within one.
    if (!scan_.running) co_return;  // cancelled meanwhile
    // A channel without a reading is left out of the line, and the sweep goes on.
    if (p) scan_.line += std::to_string(p->kHz) + "=" + numberText(p->dbf) + ",";
    scan_.atKhz += scan_.plan->stepKhz;
    if (scan_.atKhz <= scan_.plan->toKhz) co_return;
    say({scan_.line});
    if (scan_.continuous) {
        scan_.sweepAgain();
    } else {
        endScan(false);
    }
}

Steps<void> TunerBus::retune() {
    co_await tuner_.retune();
    // A reading is due at once for the restored station, and beats missed during the scan are not
    // made up.
    signalDueNs_ = nowNs();
}

}  // namespace modes::xdr
