#include "sim/rds_programme.h"

#include <algorithm>
#include <cstdlib>

namespace sim {
namespace {

// What a slot of the encoder's schedule sends.
enum class Slot { Basic, Text, Slow, PtyName, Oda, RtPlus };

// The schedule repeats every 32 groups: the basic tuning group (PS, AF) every other group, the
// RadioText in most of the rest, the slow labelling codes twice, PTYN, the RT+ announcement and
// the RT+ tags once each. A clock group takes the place of whatever falls first in a new minute.
constexpr int kCycle = 32;

Slot slotOf(const RdsProgramme& p, int slot) {
    if (slot % 2 == 0) return Slot::Basic;
    if (slot == 7 || slot == 23) return Slot::Slow;
    if (slot == 15 && !p.ptyName.empty()) return Slot::PtyName;
    if (slot == 29 && p.rtPlus) return Slot::Oda;
    if (slot == 31 && p.rtPlus) return Slot::RtPlus;
    return Slot::Text;
}

// How many groups of a kind the station sent before the `index`-th.
std::int64_t sentBefore(const RdsProgramme& p, Slot kind, std::int64_t index) {
    int perCycle = 0;
    int inPrefix = 0;
    for (int s = 0; s < kCycle; ++s) {
        if (slotOf(p, s) != kind) continue;
        ++perCycle;
        if (s < index % kCycle) ++inPrefix;
    }
    return index / kCycle * perCycle + inPrefix;
}

std::int64_t startNsOf(std::int64_t index) {
    return index * kGroupNs;
}

// Seconds since the board's clock began, at the start of the group.
double secondsAt(std::int64_t index) {
    return static_cast<double>(startNsOf(index)) / 1e9;
}

// The group that is the first to start in a new minute of UTC.
bool firstInMinute(std::int64_t index) {
    const auto minuteOf = [](std::int64_t ns) {
        return (ns / 1'000'000'000 + kClockStartSeconds) / 60;
    };
    return index > 0 && minuteOf(startNsOf(index)) != minuteOf(startNsOf(index - 1));
}

std::uint16_t word(int high, int low) {
    return static_cast<std::uint16_t>((high & 0xFF) << 8 | (low & 0xFF));
}

// Block B's common part: group type and version, TP, PTY.
std::uint16_t blockB(const RdsProgramme& p, int type, bool versionB, int rest) {
    return static_cast<std::uint16_t>(type << 12 | (versionB ? 1 : 0) << 11 | (p.tp ? 1 : 0) << 10 |
                                      (p.pty & 0x1F) << 5 | (rest & 0x1F));
}

template <typename T>
const T& rotating(const std::vector<T>& items, double periodS, std::int64_t index) {
    if (items.size() == 1 || periodS <= 0) return items.front();
    const auto n = static_cast<std::size_t>(secondsAt(index) / periodS);
    return items[n % items.size()];
}

std::size_t messageNumber(const RdsProgramme& p, std::int64_t index) {
    if (p.radiotexts.size() <= 1 || p.rtSeconds <= 0) return 0;
    return static_cast<std::size_t>(secondsAt(index) / p.rtSeconds);
}

// The RadioText's bytes as the station lays them out, a whole number of segments.
std::string laidOut(const RdsProgramme& p, const std::string& message) {
    switch (p.textStyle) {
        case TextStyle::Ended: {
            std::string t = message.substr(0, 63) + '\r';
            t.resize((t.size() + 3) / 4 * 4, ' ');
            return t;
        }
        case TextStyle::Padded: {
            std::string t = message.substr(0, 64);
            t.resize(64, ' ');
            return t;
        }
        case TextStyle::Short: {
            std::string t = message.substr(0, 32);
            if (t.size() < 32) t += '\r';
            t.resize((t.size() + 1) / 2 * 2, ' ');
            return t;
        }
        case TextStyle::Unended: {
            std::string t = message.substr(0, 64);
            t.resize((t.size() + 3) / 4 * 4, ' ');
            return t;
        }
    }
    return message;
}

RdsBlocks basic(const RdsProgramme& p, std::int64_t index) {
    const std::int64_t n = sentBefore(p, Slot::Basic, index);
    const int segment = static_cast<int>(n % 4);
    const int diBit = (p.di >> (3 - segment)) & 1;
    RdsBlocks g;
    g.block[0] = static_cast<std::uint16_t>(p.pi);
    g.block[1] =
        blockB(p, 0, false, (p.ta ? 1 : 0) << 4 | (p.music ? 1 : 0) << 3 | diBit << 2 | segment);
    // AF method A: the count first with the first frequency, then pairs, a filler at the end.
    std::vector<int> codes;
    if (!p.alternatives.empty()) {
        codes.push_back(224 + static_cast<int>(p.alternatives.size()));
        for (const int f : p.alternatives) codes.push_back((f - 8750) / 10);
        if (codes.size() % 2 != 0) codes.push_back(205);
        const std::size_t pair =
            static_cast<std::size_t>(n % static_cast<std::int64_t>(codes.size() / 2));
        g.block[2] = word(codes[pair * 2], codes[pair * 2 + 1]);
    } else {
        g.block[2] = word(224, 205);  // no AFs
    }
    std::string name = rotating(p.ps, p.psSeconds, index);
    name.resize(8, ' ');
    g.block[3] = word(name[static_cast<std::size_t>(segment * 2)],
                      name[static_cast<std::size_t>(segment * 2 + 1)]);
    return g;
}

RdsBlocks text(const RdsProgramme& p, std::int64_t index) {
    const std::size_t number = messageNumber(p, index);
    const std::string t = laidOut(p, p.radiotexts[number % p.radiotexts.size()]);
    const bool shortText = p.textStyle == TextStyle::Short;
    const int width = shortText ? 2 : 4;
    const auto segments = static_cast<std::int64_t>(t.size()) / width;
    const int segment = static_cast<int>(sentBefore(p, Slot::Text, index) % segments);
    const int ab = static_cast<int>(number % 2);
    const auto at = [&](int i) { return t[static_cast<std::size_t>(segment * width + i)]; };
    RdsBlocks g;
    g.block[0] = static_cast<std::uint16_t>(p.pi);
    g.block[1] = blockB(p, 2, shortText, ab << 4 | segment);
    if (shortText) {
        g.block[2] = static_cast<std::uint16_t>(p.pi);
        g.block[3] = word(at(0), at(1));
    } else {
        g.block[2] = word(at(0), at(1));
        g.block[3] = word(at(2), at(3));
    }
    return g;
}

RdsBlocks slow(const RdsProgramme& p, std::int64_t index) {
    const bool language = sentBefore(p, Slot::Slow, index) % 2 == 1 && p.language >= 0;
    RdsBlocks g;
    g.block[0] = static_cast<std::uint16_t>(p.pi);
    g.block[1] = blockB(p, 1, false, 0);
    g.block[2] = language ? static_cast<std::uint16_t>(3 << 12 | p.language)
                          : static_cast<std::uint16_t>(std::max(p.ecc, 0));
    g.block[3] = static_cast<std::uint16_t>(p.pin);
    return g;
}

RdsBlocks ptyName(const RdsProgramme& p, std::int64_t index) {
    const int segment = static_cast<int>(sentBefore(p, Slot::PtyName, index) % 2);
    std::string name = p.ptyName;
    name.resize(8, ' ');
    const auto at = [&](int i) { return name[static_cast<std::size_t>(segment * 4 + i)]; };
    RdsBlocks g;
    g.block[0] = static_cast<std::uint16_t>(p.pi);
    g.block[1] = blockB(p, 10, false, segment);
    g.block[2] = word(at(0), at(1));
    g.block[3] = word(at(2), at(3));
    return g;
}

// RT+ is announced for group 11A: application group type code 11 << 1 | version A.
constexpr int kRtPlusGroupType = 11;

RdsBlocks odaAnnouncement(const RdsProgramme& p) {
    RdsBlocks g;
    g.block[0] = static_cast<std::uint16_t>(p.pi);
    g.block[1] = blockB(p, 3, false, kRtPlusGroupType << 1);
    g.block[2] = 0x0000;  // RT+ message bits: no template
    g.block[3] = 0x4BD7;  // the RT+ application identification
    return g;
}

// The running message "Artist - Title" tagged: item.artist (4) and item.title (1), each a start
// and a length less one, in characters of the RadioText.
RdsBlocks rtPlusTags(const RdsProgramme& p, std::int64_t index) {
    const std::size_t number = messageNumber(p, index);
    const std::string& m = p.radiotexts[number % p.radiotexts.size()];
    const std::size_t dash = m.find(" - ");
    int artistStart = 0;
    int artistLength = 0;
    int titleStart = 0;
    int titleLength = 0;
    int artistType = 0;
    int titleType = 0;
    if (dash != std::string::npos) {
        artistType = 4;
        artistLength = static_cast<int>(dash) - 1;
        titleType = 1;
        titleStart = static_cast<int>(dash) + 3;
        titleLength = static_cast<int>(std::min<std::size_t>(m.size(), 64)) - titleStart - 1;
    }
    const int toggle = static_cast<int>(number % 2);
    RdsBlocks g;
    g.block[0] = static_cast<std::uint16_t>(p.pi);
    g.block[1] = blockB(p, kRtPlusGroupType, false, toggle << 4 | 1 << 3 | (artistType >> 3));
    g.block[2] = static_cast<std::uint16_t>((artistType & 0x7) << 13 | (artistStart & 0x3F) << 7 |
                                            (artistLength & 0x3F) << 1 | (titleType >> 5));
    g.block[3] = static_cast<std::uint16_t>((titleType & 0x1F) << 11 | (titleStart & 0x3F) << 5 |
                                            (titleLength & 0x1F));
    return g;
}

// 4A: the UTC date as a Modified Julian Date, hour and minute, and the local offset.
RdsBlocks clock(const RdsProgramme& p, std::int64_t index) {
    const std::int64_t seconds = startNsOf(index) / 1'000'000'000 + kClockStartSeconds;
    const std::int64_t mjd = kClockStartMjd + seconds / 86400;
    const int hour = static_cast<int>(seconds % 86400 / 3600);
    const int minute = static_cast<int>(seconds % 3600 / 60);
    const int offset = p.clockOffsetHalfHours;
    RdsBlocks g;
    g.block[0] = static_cast<std::uint16_t>(p.pi);
    g.block[1] = blockB(p, 4, false, static_cast<int>(mjd >> 15) & 0x3);
    g.block[2] = static_cast<std::uint16_t>((mjd & 0x7FFF) << 1 | (hour >> 4));
    g.block[3] = static_cast<std::uint16_t>((hour & 0xF) << 12 | minute << 6 |
                                            (offset < 0 ? 1 : 0) << 5 | (std::abs(offset) & 0x1F));
    return g;
}

}  // namespace

RdsBlocks rdsGroup(const RdsProgramme& p, std::int64_t index) {
    if (p.clockOffsetHalfHours != -99 && firstInMinute(index)) return clock(p, index);
    switch (slotOf(p, static_cast<int>(index % kCycle))) {
        case Slot::Basic:
            return basic(p, index);
        case Slot::Text:
            if (!p.radiotexts.empty()) return text(p, index);
            return basic(p, index);
        case Slot::Slow:
            return slow(p, index);
        case Slot::PtyName:
            return ptyName(p, index);
        case Slot::Oda:
            return odaAnnouncement(p);
        case Slot::RtPlus:
            return rtPlusTags(p, index);
    }
    return basic(p, index);
}

}  // namespace sim
