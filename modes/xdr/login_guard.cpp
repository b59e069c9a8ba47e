/*
 * Keeps a count of mistakes per address that halves every kHalfLifeNs, and turns a high count into
 * a delay. wrong() adds a mistake and delayNs() gives the wait; both first bring the count down to
 * the caller's time, so times must come from one clock.
 */
#include "modes/xdr/login_guard.h"

#include <algorithm>
#include <cmath>

namespace modes::xdr {

// Stores the lowered count with its new time, so the next call takes off only the time since this
// one.
double LoginGuard::countAt(Mistakes& m, std::int64_t nowNs) const {
    m.count *= std::exp2(-static_cast<double>(nowNs - m.atNs) / kHalfLifeNs);
    m.atNs = nowNs;
    return m.count;
}

std::int64_t LoginGuard::delayNs(const std::string& address, std::int64_t nowNs) {
    const auto found = mistakes_.find(address);
    if (found == mistakes_.end()) return 0;
    // Rounding keeps a count that has only just begun to fade, 2.98 say, at 3.
    const double beyond = std::round(countAt(found->second, nowNs)) - kFreeMistakes;
    if (beyond < 0) return 0;
    // 1 s for the first beyond the free ones, doubled for each after, capped.
    const double ns = static_cast<double>(kFirstDelayNs) * std::exp2(std::min(beyond, 62.0));
    return static_cast<std::int64_t>(std::min(ns, static_cast<double>(kLongestDelayNs)));
}

bool LoginGuard::wrong(const std::string& address, std::int64_t nowNs) {
    if (mistakes_.size() >= kMostAddresses && mistakes_.count(address) == 0) forgetOldest(nowNs);
    Mistakes& m = mistakes_[address];
    const bool slowBefore = std::round(countAt(m, nowNs)) >= kFreeMistakes;
    m.count += 1;
    // True only for the mistake that reaches the limit, not for those after it while the count
    // stays there.
    return !slowBefore && std::round(m.count) >= kFreeMistakes;
}

void LoginGuard::forgetOldest(std::int64_t nowNs) {
    auto least = mistakes_.begin();
    for (auto m = mistakes_.begin(); m != mistakes_.end(); ++m) {
        // Both counts are brought to the same moment first, as stored ones of different ages do
        // not compare.
        if (countAt(m->second, nowNs) < countAt(least->second, nowNs)) least = m;
    }
    if (least != mistakes_.end()) mistakes_.erase(least);
}

}  // namespace modes::xdr
