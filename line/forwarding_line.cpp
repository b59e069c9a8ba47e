/*
 * Chooses where a transaction's steps run: whole on the inner line, or one by one through the base
 * class and this line's overrides. After a whole run, runWatched replays the steps to the watcher.
 */
#include "line/forwarding_line.h"

#include "os/time_units.h"

namespace line {

std::vector<bool> ForwardingLine::runSteps(const std::vector<LineStep>& steps,
                                           std::int64_t& sdaMovedNs) {
    if (inner_.readBack().wholeTransactions) return inner_.runSteps(steps, sdaMovedNs);
    return LineInterface::runSteps(steps, sdaMovedNs);
}

std::vector<bool> ForwardingLine::runWatched(const std::vector<LineStep>& steps,
                                             std::int64_t& sdaMovedNs, std::int64_t startNs,
                                             const Saw& saw) {
    if (!inner_.readBack().wholeTransactions) return LineInterface::runSteps(steps, sdaMovedNs);
    // Asked before the run, so a port that closes during it still has its steps told.
    const bool watched = inner_.isOpen();
    std::vector<bool> samples = inner_.runSteps(steps, sdaMovedNs);
    if (!watched) return samples;
    double ms = 0;
    std::size_t read = 0;
    for (const LineStep& s : steps) {
        if (s.kind == LineStep::Kind::Wait) {
            ms += s.ms;
            continue;
        }
        // Only sample steps move `read` on; one beyond the samples returned counts as off.
        const bool sample = s.kind == LineStep::Kind::Sample && read < samples.size() &&
                            samples[read++];
        saw(s, sample, startNs + os::nsOfMs(ms));
    }
    return samples;
}

}  // namespace line
