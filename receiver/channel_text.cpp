/*
 * Reads bands and channels from text and writes them back. A channel is split at its first colon,
 * the band is read from the left part and the number from the right, and the range is checked
 * last; the first step that fails supplies the error line. Whether a number is MHz is settled from
 * its text before it is parsed. Past that point channels are whole numbers, 10 kHz units in FM and
 * kHz in AM.
 */
#include "receiver/channel_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace receiver {

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the end check refuses "1100x".
    // Leading spaces and "+" are refused as well, and a value too large for int comes back as an
    // error.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<Band> bandNamed(std::string_view name, std::string& error) {
    std::string upper(name);
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == kFmRange.name) return Band::Fm;
    if (upper == kAmRange.name) return Band::Am;
    error = "unknown band '" + std::string(name) + "': FM or AM";
    return std::nullopt;
}

std::string outsideBand(Band band, int from, int to) {
    const BandRange& r = rangeOf(band);
    // Each end is held against one limit only, so `from` must not lie above `to`.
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

// One decimal point makes all the numbers MHz: beside 91.4, a plain 88 means 88.00 MHz. AM gives
// false, so "AM:1100.5" goes to wholeNumber and is refused.
bool inMhz(Band band, std::initializer_list<std::string_view> numbers) {
    if (band != Band::Fm) return false;
    for (std::string_view n : numbers) {
        if (n.find('.') != std::string_view::npos) return true;
    }
    return false;
}

std::optional<int> channelNumber(std::string_view text, bool mhz) {
    if (!mhz) return wholeNumber(text);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    // 76.1 MHz is 7609.999... in binary: the nearest whole number of 10 kHz, where it is one.
    const double units = value * 100;
    // The negated test also catches NaN, which from_chars accepts as "nan", and the limit keeps
    // the result within int. 91.4 comes within 1e-6 of 9140 and passes; 91.405 gives 9140.5 and
    // does not.
    if (!(std::fabs(units) < 1e9) || std::fabs(units - std::round(units)) > 1e-6) {
        return std::nullopt;  // not a whole number of 10 kHz
    }
    return static_cast<int>(std::lround(units));
}

ParsedChannel parseChannel(std::string_view text, std::string_view what) {
    const std::string usage = std::string(what) + " is BAND:FREQ, e.g. AM:1100, FM:9140 or FM:91.4";
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return {std::nullopt, usage};
    std::string error;
    const auto band = bandNamed(text.substr(0, colon), error);
    if (!band) return {std::nullopt, error};
    const std::string_view number = text.substr(colon + 1);
    const auto channel = channelNumber(number, inMhz(*band, {number}));
    if (!channel) return {std::nullopt, usage + kChannelNumbers};
    if (std::string outside = outsideBand(*band, *channel, *channel); !outside.empty()) {
        return {std::nullopt, outside};
    }
    return {Channel{*band, *channel}, {}};
}

std::string channelText(const Channel& c) {
    char text[32];
    if (c.band == Band::Fm) {
        // The two decimals always put a point in the text, so parseChannel takes it as MHz again:
        // 9140 becomes "FM:91.40" and reads back as 9140.
        std::snprintf(text, sizeof text, "FM:%.2f", c.channel / 100.0);
    } else {
        std::snprintf(text, sizeof text, "AM:%d", c.channel);
    }
    return text;
}

}  // namespace receiver
