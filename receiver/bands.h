#pragma once

namespace receiver {

// The chip's two receive functions.
enum class Band { Fm, Am };

// What the chip tunes in each receive function: FM 64.00 to 108.00 MHz in 10 kHz units, AM 149
// to 23000 kHz (long, medium and short wave).
struct BandRange {
    const char* name;
    int min;
    int max;
    const char* unit;  // of min and max, for people
    double tuneMs;     // the longest a tune to one channel takes, from the frame's STOP
};
inline constexpr BandRange kFmRange{"FM", 6400, 10800, "x 10 kHz", 60};
inline constexpr BandRange kAmRange{"AM", 149, 23000, "kHz", 80};

constexpr const BandRange& rangeOf(Band band) {
    return band == Band::Fm ? kFmRange : kAmRange;
}

}  // namespace receiver
