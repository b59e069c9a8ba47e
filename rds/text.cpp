/*
 * Turns received bytes into UTF-8 and escapes text for display. Bytes of the RDS character set are
 * converted one at a time through the table, while bytes meant as UTF-8 are decoded sequence by
 * sequence, the caller moving on by the length that the decoder returns. Both conversions cut at
 * the end of text first and replace control characters after decoding. The escaping for display
 * neither cuts nor replaces: what it will not show is written out in hex.
 */
#include "rds/text.h"

#include <cstdio>

#include "rds/tables.h"

namespace rds {
namespace {

constexpr char kEndOfText = 0x0D;
constexpr char32_t kReplacement = 0xFFFD;

// Takes a code point, not a byte of UTF-8. The range 0x80 to 0x9F counts too, because some
// terminals obey 0x9B like ESC [.
bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

// How far an invalid sequence reaches: its lead byte and the continuation bytes that still fit
// it (one U+FFFD for "E2 82" cut short, as Unicode recommends).
std::size_t invalidLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    std::size_t n = 1;
    // Stops at the first byte that is no continuation: for E2 82 41 `want` is 3 but the result is
    // 2, so the "A" is still read. `text` must not be empty.
    while (n < want && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        ++n;
    }
    return n;
}

std::string_view untilEnd(std::string_view bytes, bool nulEnds) {
    std::size_t end = bytes.find(kEndOfText);
    // Where a terminator is missing, find gives npos, the largest value, so min picks the one that
    // is there; with neither, substr keeps everything.
    if (nulEnds) end = std::min(end, bytes.find('\0'));
    return bytes.substr(0, end);
}

}  // namespace

// Expects a valid code point, as surrogates and values above 0x10FFFF are not checked. U+00E9
// gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// `codePoint` is written only on success; with a result of 0 it keeps the caller's value.
std::size_t utf8Sequence(std::string_view text, char32_t& codePoint) {
    if (text.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = b(0);
    std::size_t n = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        c = c << 6 | (b(i) & 0x3F);
    }
    // `least` refuses overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes must
    // reach.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    codePoint = c;
    return n;
}

std::string stationText(std::string_view bytes) {
    std::string text;
    for (const char byte : untilEnd(bytes, false)) {
        const std::string_view c = charsetUtf8(static_cast<unsigned char>(byte));
        text += c.size() == 1 && isControl(static_cast<unsigned char>(c[0])) ? " " : c;
    }
    return text;
}

std::string fixedText(std::string_view bytes) {
    // Padding is counted in received bytes, not in the UTF-8 made from them: 0x82 becomes a
    // two-byte "é", which would otherwise cost the name one space.
    const std::size_t shown = untilEnd(bytes, false).size();
    return stationText(bytes) + std::string(bytes.size() - shown, ' ');
}

std::string utf8Text(std::string_view bytes) {
    std::string_view rest = untilEnd(bytes, true);
    std::string text;
    while (!rest.empty()) {
        char32_t c = 0;
        std::size_t n = utf8Sequence(rest, c);
        if (n == 0) {
            // At least 1, so the loop moves on even over a stray byte.
            n = invalidLength(rest);
            c = kReplacement;
        }
        appendUtf8(text, isControl(c) ? U' ' : c);
        rest.remove_prefix(n);
    }
    return text;
}

std::string printable(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        char32_t c = 0;
        const std::size_t n = utf8Sequence(text, c);
        if (n > 0 && !isControl(c)) {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
            continue;
        }
        char escaped[8];
        // Only one byte is escaped per round. The control U+0085 arrives as C2 85: C2 is written
        // first, then 85 alone is invalid and is written too.
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[0]));
        out += escaped;
        text.remove_prefix(1);
    }
    return out;
}

}  // namespace rds
