#pragma once

// Groups for the decoder's tests, written block by block from the standard's layout, and what
// the decoder gives for a sequence of them.
#include <string>
#include <vector>

#include "rds/decoder.h"

namespace rds_groups {

using rds::Group;

constexpr int kPi = 0xD3C2;

inline Group group(int a, int b, int c, int d) {
    Group g;
    g.blocks = {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b),
                static_cast<std::uint16_t>(c), static_cast<std::uint16_t>(d)};
    g.errors = {0, 0, 0, 0};
    return g;
}

// Block B: group type, version, TP, PTY and the five type-specific bits.
inline int blockB(int type, bool versionB, int rest, int pty = 10, bool tp = true) {
    return type << 12 | (versionB ? 1 : 0) << 11 | (tp ? 1 : 0) << 10 | pty << 5 | rest;
}

inline int chars(char a, char b) {
    return static_cast<unsigned char>(a) << 8 | static_cast<unsigned char>(b);
}

// 0A: PS segment `s` of `name`, TA off, music, DI bit `di`, AF codes in block C.
inline Group ps0A(const char* name, int s, int c = 0xE0CD, bool di = false) {
    return group(kPi, blockB(0, false, 1 << 3 | (di ? 1 : 0) << 2 | s), c,
                 chars(name[2 * s], name[2 * s + 1]));
}

// 2A: RadioText segment `s` of `text` (four characters), A/B flag `ab`.
inline Group rt2A(const std::string& text, int s, int ab = 0) {
    const auto at = [&](int i) { return text[static_cast<std::size_t>(s * 4 + i)]; };
    return group(kPi, blockB(2, false, ab << 4 | s), chars(at(0), at(1)), chars(at(2), at(3)));
}

// What a sequence of groups gave: each group's JSON text.
inline std::vector<std::string> decodeAll(const std::vector<Group>& groups, bool rbds = false) {
    rds::Decoder d(rbds);
    std::vector<std::string> out;
    for (const Group& g : groups) out.push_back(d.decode(g).text());
    return out;
}

// The values of `key` the groups gave, in order ("" for a group without it).
inline std::vector<std::string> valuesOf(const std::vector<Group>& groups, const std::string& key) {
    std::vector<std::string> out;
    const std::string marker = "\"" + key + "\":";
    for (const std::string& line : decodeAll(groups)) {
        const std::size_t at = line.find(marker);
        if (at == std::string::npos) {
            out.emplace_back();
            continue;
        }
        std::size_t end = at + marker.size();
        int depth = 0;
        bool quoted = false;
        for (; end < line.size(); ++end) {
            const char c = line[end];
            if (quoted) {
                if (c == '\\')
                    ++end;
                else if (c == '"')
                    quoted = false;
                continue;
            }
            if (c == '"') quoted = true;
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') {
                if (depth == 0) break;
                --depth;
            }
            if (c == ',' && depth == 0) break;
        }
        out.push_back(line.substr(at + marker.size(), end - at - marker.size()));
    }
    return out;
}

}  // namespace rds_groups

namespace rds_groups {

// The four 0A groups of a whole PS.
inline std::vector<Group> psGroups(const char* name, int pi = kPi) {
    std::vector<Group> out;
    for (int s = 0; s < 4; ++s) {
        Group g = ps0A(name, s);
        g.blocks[0] = static_cast<std::uint16_t>(pi);
        out.push_back(g);
    }
    return out;
}

// A 2A RadioText as its segments, the text laid out in whole segments of four characters.
inline std::vector<Group> rtGroups(std::string text, int ab = 0) {
    text.resize((text.size() + 3) / 4 * 4, ' ');
    std::vector<Group> out;
    for (int s = 0; s * 4 < static_cast<int>(text.size()); ++s) out.push_back(rt2A(text, s, ab));
    return out;
}

// 3A announcing RadioText+ (AID 0x4BD7) in the group type `type` (version A).
inline Group rtPlusAnnouncement(int type = 11) {
    return group(kPi, blockB(3, false, type << 1), 0, 0x4BD7);
}

// One RadioText+ tag: a content type, a start and a length marker (length less one).
struct Mark {
    int type = 0, start = 0, length = 0;
};

// 11A RadioText+ with its item toggle and item-running bits and two tags.
inline Group rtPlus11A(int toggle, bool running, Mark first, Mark second) {
    return group(kPi, blockB(11, false, toggle << 4 | (running ? 1 : 0) << 3 | first.type >> 3),
                 (first.type & 7) << 13 | first.start << 7 | first.length << 1 | second.type >> 5,
                 (second.type & 0x1F) << 11 | second.start << 5 | second.length);
}

inline std::vector<Group> joined(std::initializer_list<std::vector<Group>> parts) {
    std::vector<Group> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace rds_groups
