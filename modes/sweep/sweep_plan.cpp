/*
 * Reads the texts given for a sweep or a watched channel into plans. A sweep's text is cut at its
 * separators, its numbers are turned into the band's channel units, and the plan is given only
 * once step, order and band limits hold. Otherwise the plan is empty and the error says why.
 */
#include "modes/sweep/sweep_plan.h"

namespace modes {
namespace {

using receiver::bandNamed;
using receiver::channelNumber;
using receiver::inMhz;
using receiver::outsideBand;

ParsedSweep bad(std::string text) {
    return {std::nullopt, std::move(text)};
}

}  // namespace

ParsedSweep parseSweepPlan(std::string_view text) {
    const std::string usage =
        "a sweep is BAND:FROM-TO:STEP, e.g. AM:531-1602:9, FM:8750-10800:10 or FM:87.5-108:0.1";
    const auto colon = text.find(':');
    // Each search starts at the separator before it: in AM:531-1602:9 they are found at 2, 6 and
    // 11. Where one is missing the next search starts at 0, which does no harm as the check below
    // refuses the text.
    const auto dash = text.find('-', colon == std::string_view::npos ? 0 : colon);
    const auto colon2 = text.find(':', dash == std::string_view::npos ? 0 : dash);
    if (colon == std::string_view::npos || dash == std::string_view::npos ||
        colon2 == std::string_view::npos) {
        return bad(usage);
    }
    std::string error;
    const auto band = bandNamed(text.substr(0, colon), error);
    if (!band) return bad(error);
    const std::string_view fromText = text.substr(colon + 1, dash - colon - 1);
    const std::string_view toText = text.substr(dash + 1, colon2 - dash - 1);
    const std::string_view stepText = text.substr(colon2 + 1);
    // One unit for all three numbers, so in 87.5-108:0.1 the 108 is read in MHz as well.
    const bool mhz = inMhz(*band, {fromText, toText, stepText});
    const auto from = channelNumber(fromText, mhz);
    const auto to = channelNumber(toText, mhz);
    const auto step = channelNumber(stepText, mhz);
    if (!from || !to || !step) return bad(usage + receiver::kChannelNumbers);
    // SweepPlan::channels() divides by the step.
    if (*step <= 0) return bad("the step must be at least 1");
    if (*from > *to) return bad("FROM is above TO");
    if (std::string outside = outsideBand(*band, *from, *to); !outside.empty()) return bad(outside);
    SweepPlan plan;
    plan.band = *band;
    plan.from = *from;
    plan.to = *to;
    plan.step = *step;
    return {plan, {}};
}

ParsedWatch parseWatchPlan(std::string_view text) {
    receiver::ParsedChannel parsed = receiver::parseChannel(text, "a channel to watch");
    return {parsed.channel, std::move(parsed.error)};
}

}  // namespace modes
