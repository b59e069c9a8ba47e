#include "window/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace window {
namespace {

bool skipped(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Exponent digits saturate here: far beyond any double, yet far from overflowing a long long even
// after the position of the first significant digit (at most the length of a text) is added.
constexpr long long kExponentCap = 1'000'000'000'000'000LL;
// Decimal exponents of the first significant digit beyond which every double over- or underflows.
constexpr long long kBeyondLargest = 310;
constexpr long long kBeyondSmallest = -330;

// The exponent of "E", an optional sign and digits at `i` of `s` (0 where none is there), capped
// at kExponentCap either way.
long long exponentAt(const std::string& s, std::size_t i) {
    const auto at = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
    if (at(i) != 'E' && at(i) != 'e') return 0;
    std::size_t k = i + 1;
    const bool negative = at(k) == '-';
    if (at(k) == '+' || at(k) == '-') ++k;
    long long exponent = 0;
    for (; isDigit(at(k)); ++k) exponent = std::min(kExponentCap, exponent * 10 + (at(k) - '0'));
    return negative ? -exponent : exponent;
}

}  // namespace

double Read_Number(const QString& text) {
    // The text without skipped white space; anything outside ASCII ends the number anyway.
    std::string s;
    s.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (skipped(c)) continue;
        s.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f');
    }

    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
    bool negative = false;
    if (at(i) == '+' || at(i) == '-') negative = s[i++] == '-';

    std::string whole;
    std::string fraction;
    bool point = false;
    for (;; ++i) {
        const char c = at(i);
        if (isDigit(c)) {
            (point ? fraction : whole).push_back(c);
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (whole.empty() && fraction.empty()) return 0.0;

    const long long exponent = exponentAt(s, i);

    // The significant digits d1 d2 ... and the decimal exponent of d1, so that the number is
    // d1.d2d3... x 10^lead. However long the text, only where its first digit stands matters for
    // over- and underflow; from_chars rounds the digits exactly.
    const std::string digits = whole + fraction;
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) return negative ? -0.0 : 0.0;
    const auto last = digits.find_last_not_of('0');
    const long long lead =
        static_cast<long long>(whole.size()) - 1 - static_cast<long long>(first) + exponent;
    double value = 0.0;
    if (lead > kBeyondLargest) {
        value = std::numeric_limits<double>::max();
    } else if (lead >= kBeyondSmallest) {
        const std::string number = digits.substr(first, 1) + "." +
                                   digits.substr(first + 1, last - first) + "e" +
                                   std::to_string(lead);
        const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                            std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range) {
            value = lead > 0 ? std::numeric_limits<double>::max() : 0.0;
        }
    }
    return negative ? -value : value;
}

QString Show_Number(double value) {
    if (std::isnan(value)) return QStringLiteral(" NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral(" Inf") : QStringLiteral("-Inf");
    if (value == 0.0) return QStringLiteral(" 0");  // also -0

    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::general, 15);
    std::string digits(buf, res.ptr);
    // to_chars gives "0.5", "123.25", "1.5e+20", "1e-05": %G's choice of form at 15 digits.
    if (const auto e = digits.find('e'); e != std::string::npos) digits[e] = 'E';
    if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
    return QString::fromLatin1(value < 0 ? "-" : " ") + QString::fromLatin1(digits);
}

QString Show_Plain(long long value) {
    return QString::number(value);
}

}  // namespace window
