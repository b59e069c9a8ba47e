/*
 * Turns the text of the bus tools into numbers, and numbers, bounds and tune results back into
 * text for people. The parsers give nothing on bad input rather than a partial value, and
 * parseHexByte leaves the digit checks to parseBusNumber.
 */
#include "modes/common/bus_text.h"

#include <cctype>
#include <cstdio>

namespace modes {

std::optional<long> parseBusNumber(const std::string& text) {
    // A bare "0x" is too short to count as hex, so it is read as decimal and fails on the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    long value = 0;
    for (const char c : digits) {
        // The ctype calls are undefined for negative values, which a plain char may hold.
        const auto u = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(u) : !std::isdigit(u)) return std::nullopt;
        const int digit = std::isdigit(u) ? c - '0' : std::tolower(u) - 'a' + 10;
        // "0x1F" goes 1, then 1 * 16 + 15 = 31.
        value = value * (hex ? 16 : 10) + digit;
    }
    return value;
}

std::optional<int> parseHexByte(const std::string& text) {
    const bool prefixed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = prefixed ? text.substr(2) : text;
    if (digits.size() > 2) return std::nullopt;
    // The prefix is put back to force hex: "14" becomes "0x14" and gives 20, not 14. Empty text
    // becomes a bare "0x" and gives nothing.
    const auto value = parseBusNumber("0x" + digits);
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

std::string hexByte(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(value));
    return text;
}

std::string secondsText(double ms) {
    char text[32];
    // 1500 gives "1.5 s", 999 gives "999 ms".
    if (ms >= 1000) {
        std::snprintf(text, sizeof text, "%g s", ms / 1000);
    } else {
        std::snprintf(text, sizeof text, "%g ms", ms);
    }
    return text;
}

std::string bytesLine(const std::vector<int>& bytes) {
    std::string line;
    for (const int b : bytes) {
        if (!line.empty()) line += ' ';
        // Masked so that each entry prints as two digits: 0x180 would print as 0x80.
        line += hexByte(b & 0xFF);
    }
    return line;
}

std::string stepText(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g ms", ms);
    return text;
}

std::string tuneFailure(receiver::TuneOutcome outcome, const std::string& channel) {
    switch (outcome) {
        case receiver::TuneOutcome::Ok:
            return {};
        case receiver::TuneOutcome::Timeout:
            return "the chip did not finish tuning " + channel;
        case receiver::TuneOutcome::Refused:
            return "the chip refused " + channel;
        case receiver::TuneOutcome::NoAnswer:
            break;
    }
    return "the chip does not answer (see --probe)";
}

}  // namespace modes
