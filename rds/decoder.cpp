#include "rds/decoder.h"

#include <algorithm>
#include <cstdio>

#include "rds/decoder_bits.h"
#include "rds/tables.h"
#include "rds/text.h"

namespace rds {
namespace {

// AF codes: 1..204 frequencies, 205 a filler, 224..249 the count of a list, 250 an LF/MF
// frequency follows.
constexpr int kAfFirst = 1;
constexpr int kAfLast = 204;
constexpr int kCountFirst = 224;
constexpr int kCountLast = 249;
constexpr int kLfMfFollows = 250;

// A PS pass is broken where this many groups were lost since its last segment: enough to hide
// the end of one name and the start of the next where a station rotates its name.
constexpr std::int64_t kLostBreaksPs = 4;

// The programme item's start from a PIN: {"day": 15, "time": "17:20"}; nothing for day 0, which
// is no programme item.
std::optional<JsonObject> itemStarted(int pin) {
    const int day = bits(pin, 11, 5);
    const int hour = bits(pin, 6, 5);
    const int minute = bits(pin, 0, 6);
    if (day == 0 || hour > 23 || minute > 59) return std::nullopt;
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d", hour, minute);
    JsonObject o;
    o.set("day", day).set("time", time);
    return o;
}

// A programme item number and its start, where the PIN names an item.
void setItem(int pin, JsonObject& out) {
    if (auto started = itemStarted(pin)) {
        out.set("prog_item_number", pin);
        out.set("prog_item_started", *started);
    }
}

std::vector<std::int64_t> khzList(const std::vector<int>& khz) {
    return {khz.begin(), khz.end()};
}

// A code of a list in kHz: LF/MF codes are kept negative.
int khzOf(int code) {
    return code < 0 ? -code : afKhz(code);
}

}  // namespace

std::string piText(int pi) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", pi & 0xFFFF);
    return text;
}

int afKhz(int code) {
    return 87500 + code * 100;
}

int lfMfKhz(int code) {
    // LF 153..279 kHz in 9 kHz steps (codes 1..15), MF 531..1602 kHz (16..135).
    if (code >= 1 && code <= 15) return 153 + (code - 1) * 9;
    if (code >= 16 && code <= 135) return 531 + (code - 16) * 9;
    return 0;
}

bool freeForOda(int groupTypeCode) {
    const int type = groupTypeCode >> 1;
    const bool versionB = (groupTypeCode & 1) != 0;
    if (type <= 2 || type >= 14) return false;
    return versionB || (type != 3 && type != 4 && type != 10);
}

std::optional<std::string> clockText(int mjd, int hour, int minute, int offsetHalfHours) {
    if (mjd < 15079 || hour > 23 || minute > 59 || offsetHalfHours < -28 || offsetHalfHours > 28) {
        return std::nullopt;
    }
    // Local time: UTC moved by the offset, the day with it.
    long long total =
        static_cast<long long>(mjd) * 1440 + hour * 60 + minute + offsetHalfHours * 30;
    const long long localMjd = total / 1440;
    const int minutes = static_cast<int>(total % 1440);
    // The date of a Modified Julian Date (EN 50067 Annex G).
    const double d = static_cast<double>(localMjd);
    const int y1 = static_cast<int>((d - 15078.2) / 365.25);
    const int m1 = static_cast<int>((d - 14956.1 - static_cast<int>(y1 * 365.25)) / 30.6001);
    const int day = static_cast<int>(localMjd - 14956 - static_cast<int>(y1 * 365.25) -
                                     static_cast<int>(m1 * 30.6001));
    const int k = (m1 == 14 || m1 == 15) ? 1 : 0;
    const int year = y1 + k + 1900;
    const int month = m1 - 1 - k * 12;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00", year, month, day, minutes / 60,
                  minutes % 60);
    std::string out = text;
    if (offsetHalfHours == 0) return out + "Z";
    const int off = offsetHalfHours < 0 ? -offsetHalfHours : offsetHalfHours;
    std::snprintf(text, sizeof text, "%c%02d:%02d", offsetHalfHours < 0 ? '-' : '+', off / 2,
                  off % 2 * 30);
    return out + text;
}

void Decoder::Segments::reset(int segments, int segmentWidth) {
    bytes.assign(static_cast<std::size_t>(segments * segmentWidth), ' ');
    candidates.assign(static_cast<std::size_t>(segments), -1);
    received = 0;
    width = segmentWidth;
    given = false;
    next = -1;
}

bool Decoder::Segments::put(int segment, const char* text, bool sure) {
    std::int64_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(text[i]);
    std::int64_t& candidate = candidates[static_cast<std::size_t>(segment)];
    const bool agrees = candidate == value;
    candidate = sure || agrees ? -1 : value;
    if (!sure && !agrees) return false;
    for (int i = 0; i < width; ++i) bytes[static_cast<std::size_t>(segment * width + i)] = text[i];
    received |= 1u << segment;
    return true;
}

bool Decoder::Segments::allUpTo(int segment) const {
    const std::uint32_t mask = segment >= 31 ? 0xFFFFFFFFu : (2u << segment) - 1;
    return (received & mask) == mask;
}

void Decoder::AfList::start(int count) {
    expected = count;
    codes.clear();
    pairs.clear();
    lfMfNext = false;
}

void Decoder::AfList::add(int code) {
    if (expected < 0) return;
    if (lfMfNext) {
        lfMfNext = false;
        if (const int khz = lfMfKhz(code); khz > 0) codes.push_back(-khz);
        return;
    }
    if (code == kLfMfFollows) {
        lfMfNext = true;
    } else if (code >= kAfFirst && code <= kAfLast) {
        codes.push_back(code);
    }
}

bool Decoder::AfList::addPair(int first, int second) {
    const int pair = first << 8 | second;
    if (std::find(pairs.begin(), pairs.end(), pair) != pairs.end()) return false;
    pairs.push_back(pair);
    add(first);
    add(second);
    return true;
}

// The PI decides whose group this is. The station's own is taken whatever its block's errors;
// the first one from a block with few errors; another only once it comes twice in a row so.
bool Decoder::takesPi(const Group& g, int pi) {
    Station& st = air_.station;
    if (pi == st.pi) {
        candidatePi_ = -1;
        return true;
    }
    const bool sure = g.has(A) ? g.sure(A) : g.sure(C);
    if (!sure) return false;
    if (st.pi >= 0 && candidatePi_ != pi) {
        candidatePi_ = pi;
        return false;
    }
    candidatePi_ = -1;
    air_.reset(pi);
    return true;
}

JsonObject Decoder::decode(const Group& g) {
    JsonObject out;
    if (const int pi = piOf(g); pi >= 0) {
        if (!takesPi(g, pi)) {
            ++skipped_;
            return out;
        }
        out.set("pi", piText(pi));
    }
    // Block B says what the rest is: one corrected heavily may say it wrongly.
    if (!g.sure(B)) {
        ++lost_;
        return out;
    }
    Station& st = air_.station;
    ++st.groups;
    out.set("group", g.typeName());
    const int b = g.block(B);
    st.tp = bits(b, 10, 1) != 0;
    out.set("tp", st.tp);
    st.ptyName = std::string(ptyName(bits(b, 5, 5), rbds_));
    out.set("prog_type", st.ptyName);
    decodeByType(g, out);
    return out;
}

// What the group carries, by its type and version, or by the open data application announced
// for it.
void Decoder::decodeByType(const Group& g, JsonObject& out) {
    const int type = g.type();
    const bool versionB = g.versionB();
    if (const auto oda = air_.oda.find(type * 2 + (versionB ? 1 : 0)); oda != air_.oda.end()) {
        if (oda->second == kRtPlusAid) decodeRtPlus(g, out);
        return;
    }
    switch (type) {
        case 0:
            decodeBasicTuning(g, out);
            decodePs(g, out);
            if (!versionB && g.sure(C)) decodeAf(g.block(C), out);
            break;
        case 1:  // 1B carries the PIN as 1A does, without the slow labelling codes
            if (g.sure(D)) setItem(g.block(D), out);
            if (!versionB) decodeSlowLabelling(g, out);
            break;
        case 2:
            decodeRadioText(g, out);
            break;
        case 3:
            if (!versionB) decodeOdaAnnouncement(g, out);
            break;
        case 4:
            if (!versionB) decodeClock(g, out);
            break;
        case 10:
            if (!versionB) decodePtyn(g, out);
            break;
        case 14:
            decodeOtherNetwork(g, out);
            break;
        case 15:
            if (versionB) {
                decodeBasicTuning(g, out);
            } else {
                decodeLongPs(g, out);
            }
            break;
        default:
            break;
    }
}

void Decoder::decodeBasicTuning(const Group& g, JsonObject& out) {
    const int b = g.block(B);
    air_.station.ta = bits(b, 4, 1) != 0;
    out.set("ta", air_.station.ta);
    out.set("is_music", bits(b, 3, 1) != 0);
    static const char* const kDiNames[] = {"dynamic_pty", "compressed", "artificial_head",
                                           "stereo"};
    JsonObject di;
    di.set(kDiNames[bits(b, 0, 2)], bits(b, 2, 1) != 0);
    out.set("di", std::move(di));
}

// PS: four segments of two characters in block D, given once a pass has brought all four in
// order, with no more groups lost between them than a rotating name could hide in.
void Decoder::decodePs(const Group& g, JsonObject& out) {
    if (!g.has(D)) return;
    Segments& ps = air_.ps;
    if (ps.width == 0) ps.reset(4, 2);
    const int segment = bits(g.block(B), 0, 2);
    if (lost_ - ps.lostAt >= kLostBreaksPs) ps.next = -1;
    ps.lostAt = lost_;
    if (segment == 0) {
        ps.received = 0;
        ps.next = 0;
    }
    char text[2];
    bytesOf(g.block(D), text);
    if (segment != ps.next || !ps.put(segment, text, g.sure(D))) {
        ps.next = -1;  // this pass is broken: wait for the next
        return;
    }
    ps.next = segment + 1;
    if (segment < 3) return;
    air_.station.ps = fixedText(ps.view(8));
    out.set("ps", air_.station.ps);
    ps.next = -1;
}

// AF: two codes in block C of 0A. A list starts with its count; method B is a list in which
// every pair after the first names the tuned frequency. A pair the station sends again adds
// nothing, and a method A list names each frequency once.
void Decoder::decodeAf(int c, JsonObject& out) {
    AfList& afs = air_.afs;
    const int first = bits(c, 8, 8);
    const int second = bits(c, 0, 8);
    if (first >= kCountFirst && first <= kCountLast) {
        afs.start(first - kCountFirst);
        afs.add(second);
    } else if (afs.complete() || afs.expected < 0 || !afs.addPair(first, second)) {
        return;
    }
    if (!afs.complete() || afs.expected == 0) return;
    const std::vector<int>& codes = afs.codes;
    const int tuned = codes.front();
    bool methodB = codes.size() >= 3 && codes.size() % 2 == 1;
    for (std::size_t i = 1; methodB && i + 1 < codes.size(); i += 2) {
        methodB = codes[i] == tuned || codes[i + 1] == tuned;
    }
    if (!methodB) {
        std::vector<int> list;
        for (const int code : codes) {
            const int khz = khzOf(code);
            if (std::find(list.begin(), list.end(), khz) == list.end()) list.push_back(khz);
        }
        air_.station.alternatives = khzList(list);
        out.set("alt_frequencies_a", khzList(list));
    } else {
        std::vector<int> same;
        std::vector<int> regional;
        for (std::size_t i = 1; i + 1 < codes.size(); i += 2) {
            const int other = codes[i] == tuned ? codes[i + 1] : codes[i];
            // Ascending pair: the same programme; descending: a regional variant.
            (codes[i] < codes[i + 1] ? same : regional).push_back(khzOf(other));
        }
        JsonObject b;
        b.set("tuned_frequency", khzOf(tuned));
        b.set("same_programme", khzList(same));
        b.set("regional_variants", khzList(regional));
        air_.station.alternatives = khzList(same);
        out.set("alt_frequencies_b", std::move(b));
    }
    afs.expected = -1;  // given: the next list starts again at its count
}

// 1A block C: the linkage bit and a variant code. Variant 6 (broadcaster's own use) is given
// with all 12 bits of its data, as the standard lays the block out (another widely used decoder
// reads that field otherwise).
void Decoder::decodeSlowLabelling(const Group& g, JsonObject& out) {
    if (!g.sure(C)) return;
    const int c = g.block(C);
    Station& st = air_.station;
    out.set("has_linkage", bits(c, 15, 1) != 0);
    switch (bits(c, 12, 3)) {
        case 0: {
            if (st.pi < 0) break;
            const std::string_view country = countryOf(bits(c, 0, 8), bits(st.pi, 12, 4));
            if (country.empty()) break;
            st.country = std::string(country);
            out.set("country", st.country);
            break;
        }
        case 3: {
            const std::string_view language = languageName(bits(c, 0, 8));
            if (language.empty()) break;
            st.language = std::string(language);
            out.set("language", st.language);
            break;
        }
        case 6: {
            char text[16];
            std::snprintf(text, sizeof text, "0x%03X", bits(c, 0, 12));
            out.set("slc_broadcaster_bits", text);
            break;
        }
        default:
            break;
    }
}

void Decoder::decodeClock(const Group& g, JsonObject& out) {
    if (!g.sure(C) || !g.sure(D)) return;
    const int b = g.block(B);
    const int c = g.block(C);
    const int d = g.block(D);
    const int mjd = bits(b, 0, 2) << 15 | bits(c, 1, 15);
    const int hour = bits(c, 0, 1) << 4 | bits(d, 12, 4);
    const int minute = bits(d, 6, 6);
    const int offset = bits(d, 0, 5) * (bits(d, 5, 1) ? -1 : 1);
    if (const auto text = clockText(mjd, hour, minute, offset)) {
        air_.station.clockTime = *text;
        out.set("clock_time", *text);
    }
}

void Decoder::decodePtyn(const Group& g, JsonObject& out) {
    if (!g.has(C) || !g.has(D)) return;
    Segments& ptyn = air_.ptyn;
    const int ab = bits(g.block(B), 4, 1);
    const int segment = bits(g.block(B), 0, 1);
    if (ptyn.width == 0 || ptyn.ab != ab) {
        ptyn.reset(2, 4);
        ptyn.ab = ab;
    }
    char text[4];
    bytesOf(g.block(C), text);
    bytesOf(g.block(D), text + 2);
    if (!ptyn.put(segment, text, g.sure(C) && g.sure(D))) return;
    if (segment == 1 && ptyn.allUpTo(1)) {
        air_.station.ptyn = fixedText(ptyn.view(8));
        out.set("pty_name", air_.station.ptyn);
        ptyn.received = 0;
    }
}

// EON: what another network carries, by its PI (block D).
void Decoder::decodeOtherNetwork(const Group& g, JsonObject& out) {
    if (!g.sure(D)) return;
    const int b = g.block(B);
    const int onPi = g.block(D);
    OtherNetwork& on = air_.others[onPi];
    JsonObject o;
    o.set("pi", piText(onPi));
    o.set("tp", bits(b, 4, 1) != 0);
    if (g.versionB()) {
        o.set("ta", bits(b, 3, 1) != 0);
    } else if (g.has(C)) {
        const int variant = bits(b, 0, 4);
        if (variant <= 3) {
            if (on.ps.width == 0) on.ps.reset(4, 2);
            char text[2];
            bytesOf(g.block(C), text);
            if (on.ps.put(variant, text, g.sure(C)) && on.ps.allUpTo(3)) {
                o.set("ps", fixedText(on.ps.view(8)));
                on.ps.received = 0;
            }
        } else if (g.sure(C)) {
            decodeOtherNetworkVariant(variant, g.block(C), on, o);
        }
    }
    out.set("other_network", std::move(o));
}

// 14A variants 4 to 15, block C.
void Decoder::decodeOtherNetworkVariant(int variant, int c, OtherNetwork& on, JsonObject& o) {
    if (variant == 4) {
        const int first = bits(c, 8, 8);
        if (first >= kCountFirst && first <= kCountLast) {
            on.afs.start(first - kCountFirst);
            on.afs.add(bits(c, 0, 8));
        } else if (on.afs.expected < 0 || !on.afs.addPair(first, bits(c, 0, 8))) {
            return;
        }
        if (on.afs.complete() && on.afs.expected > 0) {
            std::vector<int> list;
            for (const int code : on.afs.codes) list.push_back(khzOf(code));
            o.set("alt_frequencies", khzList(list));
            on.afs.expected = -1;
        }
    } else if (variant <= 8) {
        // The tuning network's frequency in the high byte, the other network's in the low.
        const int mapped = bits(c, 0, 8);
        if (mapped >= kAfFirst && mapped <= kAfLast) o.set("kilohertz", afKhz(mapped));
    } else if (variant == 12) {
        o.set("has_linkage", bits(c, 15, 1) != 0);
    } else if (variant == 13) {
        o.set("prog_type", std::string(ptyName(bits(c, 11, 5), rbds_)));
        o.set("ta", bits(c, 0, 1) != 0);
    } else if (variant == 14) {
        setItem(c, o);
    }
}

// Long PS: eight segments of four bytes, UTF-8 as sent, ended early by an end-of-text; given
// each time it is whole.
void Decoder::decodeLongPs(const Group& g, JsonObject& out) {
    if (!g.has(C) || !g.has(D)) return;
    Segments& longPs = air_.longPs;
    if (longPs.width == 0) longPs.reset(8, 4);
    const int segment = bits(g.block(B), 0, 3);
    if (segment == 0 && longPs.given) longPs.reset(8, 4);
    char text[4];
    bytesOf(g.block(C), text);
    bytesOf(g.block(D), text + 2);
    if (!longPs.put(segment, text, g.sure(C) && g.sure(D)) || longPs.given) return;
    int length = -1;
    for (int i = 0; i < 4 && length < 0; ++i) {
        if (text[i] == kEndOfText || text[i] == '\0') length = segment * 4 + i;
    }
    if (length < 0 && longPs.allUpTo(7)) length = 32;
    if (length < 0 || !longPs.allUpTo(segment)) return;
    const std::string value = trimRight(utf8Text(longPs.view(static_cast<std::size_t>(length))));
    longPs.given = true;
    if (value.empty()) return;
    air_.station.longPs = value;
    out.set("long_ps", value);
}

}  // namespace rds
