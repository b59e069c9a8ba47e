/*
 * Turns receiver values into the protocol's text lines and reads the number back out of a command.
 * The functions keep no state and add no line end: the server appends "\n" when it sends. A
 * missing RDS block or a malformed number yields an empty optional or zeros, not an exception.
 */
#include "modes/xdr/xdr_lines.h"

#include <charconv>
#include <cstdio>

namespace modes::xdr {

std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The point goes only after the zeros: "40.00" becomes "40." and then "40", while "51.25"
    // loses nothing.
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.004 prints as "-0.00" and would be left as "-0".
    if (s == "-0") s = "0";
    return s;
}

std::string signalLine(int rssiDbuv, bool stereo, bool forcedMono) {
    char flag = stereo ? 's' : 'm';
    if (forcedMono) flag = stereo ? 'S' : 'M';
    return std::string("S") + flag + numberText(rssiDbuv + kDbfOverDbuv) + ",-1,-1";
}

std::string noSignalLine(bool forcedMono) {
    return std::string("S") + (forcedMono ? 'M' : 'm') + "0,-1,-1";
}

std::optional<std::string> piLine(const rds::Group& g) {
    if (!g.has(rds::A)) return std::nullopt;
    char text[8];
    std::snprintf(text, sizeof text, "P%04X", g.block(rds::A));
    return text + std::string(static_cast<std::size_t>(g.errors[rds::A]), '?');
}

std::string groupLine(const rds::Group& g, bool full) {
    const auto word = [&g](rds::Block b) { return g.has(b) ? g.block(b) : 0; };
    // Capped so that a block's level fits its two bits and cannot spill into its neighbour's.
    const auto error = [&g](rds::Block b) { return std::min(g.errors[b], rds::kUncorrectable); };
    char text[32];
    if (full) {
        const int errors =
            error(rds::A) << 6 | error(rds::B) << 4 | error(rds::C) << 2 | error(rds::D);
        std::snprintf(text, sizeof text, "R%04X%04X%04X%04X%02X", word(rds::A), word(rds::B),
                      word(rds::C), word(rds::D), errors);
    } else {
        // With B, C and D at levels 1, 2 and 3 this is 48 + 8 + 1, sent as 39.
        const int errors = error(rds::D) << 4 | error(rds::C) << 2 | error(rds::B);
        std::snprintf(text, sizeof text, "R%04X%04X%04X%02X", word(rds::B), word(rds::C),
                      word(rds::D), errors);
    }
    return text;
}

std::optional<int> numberAfter(std::string_view line, std::size_t letters) {
    if (line.size() <= letters) return std::nullopt;
    const char* first = line.data() + letters;
    const char* last = line.data() + line.size();
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace modes::xdr
