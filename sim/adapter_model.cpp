#include "sim/adapter_model.h"

#include <algorithm>

namespace sim {
namespace {
// How much of the CTS input's past is kept: far more than any adapter reports late.
constexpr std::int64_t kKeepNs = 1'000'000'000;
}  // namespace

AdapterModel::AdapterModel(const line::AdapterProfile& profile, std::int64_t phaseNs)
    : profile_(&profile), phaseNs_(phaseNs) {}

void AdapterModel::ctsPin(bool on, std::int64_t nowNs) {
    // The past is kept for every kind of report: a change may be told ahead of the time it
    // reaches the pin (the board's level shifter delays it).
    const bool last = pin_.empty() ? pinBefore_ : pin_.back().on;
    if (last == on) return;
    pin_.push_back({nowNs, on});
    while (pin_.size() > 1 && pin_.front().atNs < nowNs - kKeepNs) {
        pinBefore_ = pin_.front().on;
        pin_.pop_front();
    }
}

bool AdapterModel::pinAt(std::int64_t atNs) const {
    for (auto c = pin_.rbegin(); c != pin_.rend(); ++c) {
        if (c->atNs <= atNs) return c->on;
    }
    return pinBefore_;
}

std::int64_t AdapterModel::reportedAtNs(std::int64_t nowNs) const {
    if (profile_->cts != line::CtsReport::Cached) return nowNs;
    // The host's last poll of the adapter's status brought what the adapter had seen its
    // report delay before.
    const std::int64_t poll = std::max<std::int64_t>(profile_->ctsPollNs, 1);
    std::int64_t since = nowNs - phaseNs_;
    since -= ((since % poll) + poll) % poll;
    return phaseNs_ + since - profile_->ctsReportNs;
}

bool AdapterModel::ctsReported(std::int64_t nowNs) const {
    if (profile_->cts == line::CtsReport::AlwaysOn) return true;
    return pinAt(reportedAtNs(nowNs));
}

AdapterModel::BreakAnswer AdapterModel::setBreak(bool on, std::int64_t nowNs) {
    switch (profile_->breakKind) {
        case line::BreakKind::Refused:
            return {true, 0};
        case line::BreakKind::Real:
            breakOn_ = on;
            return {};
        case line::BreakKind::Simulated:
            break;
    }
    // A NUL is low for 9 of its 10 bits: one stop bit between two of them.
    const std::int64_t bitNs = profile_->breakBitNs();
    std::erase_if(pulses_, [&](const Pulse& p) { return p.untilNs + bitNs <= nowNs; });
    if (on) {
        // The NUL follows any still going out, after its stop bit.
        std::int64_t from = nowNs;
        if (!pulses_.empty()) from = std::max(from, pulses_.back().untilNs + bitNs);
        pulses_.push_back({from, from + profile_->breakLowNs()});
        releaseAtNs_ = nowNs + profile_->breakReleaseNs();
        return {};
    }
    const std::int64_t endNs = std::max(nowNs, releaseAtNs_);
    // The baud rate is set back: what is left of a NUL goes out at once.
    for (Pulse& p : pulses_) p.untilNs = std::min(p.untilNs, endNs);
    std::erase_if(pulses_, [endNs](const Pulse& p) { return p.fromNs >= endNs; });
    return {false, endNs - nowNs};
}

bool AdapterModel::txdLow(std::int64_t nowNs) const {
    if (profile_->breakKind != line::BreakKind::Simulated) return breakOn_;
    return std::any_of(pulses_.begin(), pulses_.end(),
                       [nowNs](const Pulse& p) { return nowNs >= p.fromNs && nowNs < p.untilNs; });
}

}  // namespace sim
