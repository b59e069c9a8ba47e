#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "receiver/bands.h"

// Bands and channels as people write them on a command line: "AM", "fm", "AM:1000", "FM:9140",
// "FM:91.4". Every mode that takes a channel reads it here.
namespace receiver {

// One channel: FM in 10 kHz units (9140 = 91.40 MHz), AM in kHz.
struct Channel {
    Band band = Band::Am;
    int channel = 0;
};

// "FM" or "AM" in any case; nothing, and "unknown band 'XM': FM or AM" in `error`, else.
std::optional<Band> bandNamed(std::string_view name, std::string& error);
// A whole decimal number and nothing more.
std::optional<int> wholeNumber(std::string_view text);
// Empty when `from` to `to` lies in the band, else "AM channels lie from 149 to 23000 (kHz)".
std::string outsideBand(Band band, int from, int to);

// Whether numbers are FM in MHz: one of them has a decimal point.
bool inMhz(Band band, std::initializer_list<std::string_view> numbers);
// A channel number in the band's units: a whole number, or with `mhz` FM in MHz to 0.01 (10 kHz),
// rounded to the nearest 10 kHz. Nothing where it is no such number.
std::optional<int> channelNumber(std::string_view text, bool mhz);
// What channelNumber takes, for the end of a line that says a number is wrong.
inline constexpr const char* kChannelNumbers =
    " (whole numbers, or FM in MHz with a decimal point to 0.01 MHz)";

// "AM:1100", "FM:9140" or "FM:91.4": the channel, or one line saying what is wrong with it
// ("<what> is BAND:FREQ, e.g. ..." where it has no such shape).
struct ParsedChannel {
    std::optional<Channel> channel;
    std::string error;
};
ParsedChannel parseChannel(std::string_view text, std::string_view what = "a channel");
// A channel as people write it: "FM:91.40", "AM:1000".
std::string channelText(const Channel& c);

}  // namespace receiver
