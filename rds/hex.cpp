#include "rds/hex.h"

#include <cctype>
#include <cstdio>

#include "rds/text.h"

namespace rds {
namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

int hexDigit(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isxdigit(u)) return -1;
    return std::isdigit(u) ? c - '0' : std::tolower(u) - 'a' + 10;
}

HexLine malformed(std::string why) {
    HexLine h;
    h.kind = HexLine::Kind::Malformed;
    h.error = std::move(why);
    return h;
}

}  // namespace

HexLine parseHexLine(std::string_view line) {
    std::string_view text = trimmed(line);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text = trimmed(text.substr(3));  // a byte-order mark
    // Comments, RDS Spy's header and time stamp lines, and the "% RDS hexgroups" header that
    // other loggers write.
    if (text.empty() || text.front() == '#' || text.front() == '<' || text.front() == '@' ||
        text.front() == '%')
        return {};
    HexLine h;
    h.kind = HexLine::Kind::Group;
    std::size_t at = 0;
    for (int b = 0; b < 4; ++b) {
        while (at < text.size() && blank(text[at])) ++at;
        const std::string_view word = text.substr(at, 4);
        const bool separated =
            at + 4 == text.size() || (at + 4 < text.size() && blank(text[at + 4]));
        if (word.size() < 4 || !separated) {
            return malformed(
                "not four blocks of four hex digits (6204 0130 966B 594C, ---- for a "
                "lost block)");
        }
        at += 4;
        if (word == "----") continue;  // lost: stays uncorrectable
        int value = 0;
        for (const char c : word) {
            const int d = hexDigit(c);
            if (d < 0) {
                std::string why = "'";
                why += printable(word);  // a file's bytes reach a terminal only escaped
                why += "' is not a block in hex";
                return malformed(why);
            }
            value = value * 16 + d;
        }
        h.group.blocks[static_cast<std::size_t>(b)] = static_cast<std::uint16_t>(value);
        h.group.errors[static_cast<std::size_t>(b)] = kNoErrors;
    }
    // After the blocks: nothing, or a time stamp or note, apart from them.
    return h;
}

std::string hexLine(const Group& g) {
    std::string out;
    for (int b = 0; b < 4; ++b) {
        if (b > 0) out += ' ';
        // The format has no place for a block's error level: one the receiver corrected
        // heavily (now and then to a wrong word) is no more to be taken than a lost one.
        if (!g.sure(static_cast<Block>(b))) {
            out += "----";
            continue;
        }
        char text[16];
        std::snprintf(text, sizeof text, "%04X", g.blocks[static_cast<std::size_t>(b)]);
        out += text;
    }
    return out;
}

}  // namespace rds
