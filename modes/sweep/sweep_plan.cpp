#include "modes/sweep/sweep_plan.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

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
    std::string text = std::string(r.name) + " channels lie from " + std::to_string(r.min) +
                       " to " + std::to_string(r.max) + " (" + r.unit + ")";
    if (band == Band::Fm) {
        char mhz[64];
        std::snprintf(mhz, sizeof mhz, ", %.2f to %.2f MHz", r.min / 100.0, r.max / 100.0);
        text += mhz;
    }
    return text;
}

namespace {

// Whether a plan's numbers are FM in MHz: one of them has a decimal point.
bool inMhz(Band band, std::initializer_list<std::string_view> numbers) {
    if (band != Band::Fm) return false;
    for (std::string_view n : numbers) {
        if (n.find('.') != std::string_view::npos) return true;
    }
    return false;
}

// A channel in the band's units: a whole number, or FM in MHz to 0.01 (10 kHz).
std::optional<int> channelNumber(std::string_view text, bool mhz) {
    if (!mhz) return wholeNumber(text);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    const double units = value * 100;
    if (!(std::fabs(units) < 1e9) || std::fabs(units - std::round(units)) > 1e-6) {
        return std::nullopt;  // not a whole number of 10 kHz
    }
    return static_cast<int>(std::lround(units));
}

const char* kNumbers = " (whole numbers, or FM in MHz with a decimal point to 0.01 MHz)";

}  // namespace

ParsedSweep parseSweepPlan(std::string_view text) {
    const std::string usage =
        "a sweep is BAND:FROM-TO:STEP, e.g. AM:531-1602:9, FM:8750-10800:10 or FM:87.5-108:0.1";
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
    const std::string_view fromText = text.substr(colon + 1, dash - colon - 1);
    const std::string_view toText = text.substr(dash + 1, colon2 - dash - 1);
    const std::string_view stepText = text.substr(colon2 + 1);
    const bool mhz = inMhz(*band, {fromText, toText, stepText});
    const auto from = channelNumber(fromText, mhz);
    const auto to = channelNumber(toText, mhz);
    const auto step = channelNumber(stepText, mhz);
    if (!from || !to || !step) return bad(usage + kNumbers);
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
    const std::string usage = "a channel to watch is BAND:FREQ, e.g. AM:1100, FM:9140 or FM:91.4";
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return {std::nullopt, usage};
    std::string error;
    const auto band = bandNamed(text.substr(0, colon), error);
    if (!band) return {std::nullopt, error};
    const std::string_view channelText = text.substr(colon + 1);
    const auto channel = channelNumber(channelText, inMhz(*band, {channelText}));
    if (!channel) return {std::nullopt, usage + kNumbers};
    if (std::string outside = outsideBand(*band, *channel, *channel); !outside.empty()) {
        return {std::nullopt, outside};
    }
    return {WatchPlan{*band, *channel}, {}};
}

}  // namespace modes
