#include "receiver/word_bytes.h"

#include <cmath>

namespace receiver {
namespace {

// n mod 256 in 0..255 for a whole number n held exactly in a double. fmod of doubles is exact,
// so this is the AND 255 of n's two's complement however large n is.
int lowEightBits(double n) {
    double r = std::fmod(n, 256.0);
    if (r < 0) r += 256.0;
    return static_cast<int>(r);
}

}  // namespace

WordBytes splitWord(double value) {
    if (!std::isfinite(value)) return {};
    const double n = std::nearbyint(value);  // default rounding mode: half to even
    // Dividing by a power of two is exact, so the truncated quotient is exact too.
    const double quotient = std::trunc(n / 256.0);
    return {lowEightBits(quotient), lowEightBits(n)};
}

}  // namespace receiver
