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

// Exponents beyond this cannot change the result (any nonzero mantissa over- or underflows), so
// longer exponent texts are saturated here instead of overflowing an int.
constexpr long kExponentCap = 100000;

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

    long exponent = 0;
    if (at(i) == 'E' || at(i) == 'e') {
        std::size_t k = i + 1;
        const bool expNegative = at(k) == '-';
        if (at(k) == '+' || at(k) == '-') ++k;
        if (isDigit(at(k))) {
            for (; isDigit(at(k)); ++k)
                exponent = std::min(kExponentCap, exponent * 10 + (at(k) - '0'));
            if (expNegative) exponent = -exponent;
        }
    }

    const std::string number =
        (whole.empty() ? "0" : whole) + "." + fraction + "e" + std::to_string(exponent);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Decimal exponent of the first significant digit tells overflow from underflow.
        const auto wholeLead = whole.find_first_not_of('0');
        long lead = 0;
        if (wholeLead != std::string::npos) {
            lead = static_cast<long>(whole.size() - wholeLead) - 1;
        } else {
            lead = -static_cast<long>(fraction.find_first_not_of('0')) - 1;
        }
        value = lead + exponent > 0 ? std::numeric_limits<double>::max() : 0.0;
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
