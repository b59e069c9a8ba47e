#include "modes/sweep/sweep_plan.h"

#include <cctype>
#include <charconv>

namespace modes {
namespace {

ParsedSweep bad(std::string text) {
    return {std::nullopt, std::move(text)};
}

}  // namespace

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<Band> bandNamed(std::string_view name, std::string& error) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == receiver::kFmRange.name) return Band::Fm;
    if (upper == receiver::kAmRange.name) return Band::Am;
    error = "unknown band '" + std::string(name) + "': FM or AM";
    return std::nullopt;
}

std::string outsideBand(Band band, int from, int to) {
    const receiver::BandRange& r = receiver::rangeOf(band);
    if (from >= r.min && to <= r.max) return {};
    return std::string(r.name) + " channels lie from " + std::to_string(r.min) + " to " +
           std::to_string(r.max) + " (" + r.unit + ")";
}

ParsedSweep parseSweepPlan(std::string_view text) {
    const std::string usage =
        "a sweep is BAND:FROM-TO:STEP, e.g. AM:531-1602:9 or FM:8750-10800:10";
    const auto colon = text.find(':');
    const auto dash = text.find('-', colon == std::string_view::npos ? 0 : colon);
    const auto colon2 = text.find(':', dash == std::string_view::npos ? 0 : dash);
    if (colon == std::string_view::npos || dash == std::string_view::npos ||
        colon2 == std::string_view::npos) {
        return bad(usage);
    }
    std::string error;
    const auto band = bandNamed(text.substr(0, colon), error);
    if (!band) return bad(error);
    const auto from = wholeNumber(text.substr(colon + 1, dash - colon - 1));
    const auto to = wholeNumber(text.substr(dash + 1, colon2 - dash - 1));
    const auto step = wholeNumber(text.substr(colon2 + 1));
    if (!from || !to || !step) return bad(usage + " (whole numbers)");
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
    const std::string usage = "a channel to watch is BAND:FREQ, e.g. AM:1100 or FM:9140";
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return {std::nullopt, usage};
    std::string error;
    const auto band = bandNamed(text.substr(0, colon), error);
    if (!band) return {std::nullopt, error};
    const auto channel = wholeNumber(text.substr(colon + 1));
    if (!channel) return {std::nullopt, usage + " (a whole number)"};
    if (std::string outside = outsideBand(*band, *channel, *channel); !outside.empty()) {
        return {std::nullopt, outside};
    }
    return {WatchPlan{*band, *channel}, {}};
}

}  // namespace modes
