#include "rds/decoder.h"

#include <algorithm>
#include <cstdio>

#include "rds/tables.h"

namespace rds {
namespace {

constexpr int kRtPlusAid = 0x4BD7;
constexpr char kEndOfText = 0x0D;
// AF codes: 1..204 frequencies, 205 a filler, 224..249 the count of a list, 250 an LF/MF
// frequency follows.
constexpr int kAfFirst = 1;
constexpr int kAfLast = 204;
constexpr int kCountFirst = 224;
constexpr int kCountLast = 249;
constexpr int kLfMfFollows = 250;

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Two bytes of a block, high first.
void bytesOf(int block, char* out) {
    out[0] = static_cast<char>((block >> 8) & 0xFF);
    out[1] = static_cast<char>(block & 0xFF);
}

int bits(int value, int from, int count) {
    return (value >> from) & ((1 << count) - 1);
}

// The programme item's start from a PIN: {"day": 15, "time": "17:20"}; nothing for day 0.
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

std::vector<std::int64_t> khzList(const std::vector<int>& khz) {
    return {khz.begin(), khz.end()};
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
    received = 0;
    width = segmentWidth;
    given = false;
    next = 0;
}

void Decoder::Segments::put(int segment, const char* text) {
    for (int i = 0; i < width; ++i) bytes[static_cast<std::size_t>(segment * width + i)] = text[i];
    received |= 1u << segment;
}

bool Decoder::Segments::allUpTo(int segment) const {
    const std::uint32_t mask = segment >= 31 ? 0xFFFFFFFFu : (2u << segment) - 1;
    return (received & mask) == mask;
}

void Decoder::AfList::start(int count) {
    expected = count;
    codes.clear();
    lfMfNext = false;
}

void Decoder::AfList::add(int code) {
    if (expected < 0) return;
    if (lfMfNext) {
        lfMfNext = false;
        // LF 153..279 kHz in 9 kHz steps (codes 1..15), MF 531..1602 kHz (16..135).
        if (code >= 1 && code <= 15) codes.push_back(-(153 + (code - 1) * 9));
        if (code >= 16 && code <= 135) codes.push_back(-(531 + (code - 16) * 9));
        return;
    }
    if (code == kLfMfFollows) {
        lfMfNext = true;
    } else if (code >= kAfFirst && code <= kAfLast) {
        codes.push_back(code);
    }
}

JsonObject Decoder::decode(const Group& g) {
    JsonObject out;
    const int pi = piOf(g);
    if (pi >= 0) {
        out.set("pi", piText(pi));
        if (pi != heard_.station.pi) {
            heard_ = Heard{};
            heard_.station.pi = pi;
        }
    }
    if (!g.has(B)) return out;
    out.set("group", g.typeName());
    const int b = g.block(B);
    heard_.station.tp = bits(b, 10, 1) != 0;
    out.set("tp", heard_.station.tp);
    heard_.station.ptyName = std::string(ptyName(bits(b, 5, 5), rbds_));
    out.set("prog_type", heard_.station.ptyName);
    const int type = g.type();
    const bool versionB = g.versionB();
    if (heard_.rtPlusGroupType == type * 2 + (versionB ? 1 : 0)) {
        decodeRtPlus(g, out);
        return out;
    }
    switch (type) {
        case 0:
            decodeBasicTuning(g, out);
            decodePs(g, out);
            if (!versionB && g.has(C)) decodeAf(g.block(C), out);
            break;
        case 1:
            if (!versionB) decodeSlowLabelling(g, out);
            break;
        case 2:
            decodeRadioText(g, out);
            break;
        case 3:
            if (!versionB) decodeOdaAnnouncement(g);
            break;
        case 4:
            if (!versionB) decodeClock(g, out);
            break;
        case 10:
            if (!versionB) decodePtyName(g, out);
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
    return out;
}

void Decoder::decodeBasicTuning(const Group& g, JsonObject& out) {
    const int b = g.block(B);
    heard_.station.ta = bits(b, 4, 1) != 0;
    out.set("ta", heard_.station.ta);
    out.set("is_music", bits(b, 3, 1) != 0);
    static const char* const kDiNames[] = {"dynamic_pty", "compressed", "artificial_head",
                                           "stereo"};
    JsonObject di;
    di.set(kDiNames[bits(b, 0, 2)], bits(b, 2, 1) != 0);
    out.set("di", std::move(di));
}

// PS: four segments of two characters in block D, given once a pass has brought all four in
// order. A segment from a block corrected heavily (BLE 2) is taken only once a second copy
// agrees.
void Decoder::decodePs(const Group& g, JsonObject& out) {
    if (!g.has(D)) return;
    if (heard_.ps.width == 0) heard_.ps.reset(4, 2);
    const int segment = bits(g.block(B), 0, 2);
    const int value = g.block(D);
    if (g.errors[D] >= kHeavilyCorrected) {
        const bool agrees = heard_.psCandidates[static_cast<std::size_t>(segment)] == value;
        heard_.psCandidates[static_cast<std::size_t>(segment)] = value;
        if (!agrees) return;
    }
    heard_.psCandidates[static_cast<std::size_t>(segment)] = -1;
    if (segment == 0) {
        heard_.ps.received = 0;
        heard_.ps.next = 0;
    }
    if (segment != heard_.ps.next) {  // out of order: this pass is broken, wait for the next
        heard_.ps.next = -1;
        return;
    }
    char text[2];
    bytesOf(value, text);
    heard_.ps.put(segment, text);
    heard_.ps.next = segment + 1;
    if (segment == 3) {
        heard_.station.ps =
            textOf(std::string_view(heard_.ps.bytes.data(), heard_.ps.bytes.size()));
        out.set("ps", heard_.station.ps);
        heard_.ps.next = -1;
    }
}

// AF: two codes in block C of 0A. A list starts with its count; method B is a list in which
// every pair after the first names the tuned frequency.
void Decoder::decodeAf(int c, JsonObject& out) {
    const int first = bits(c, 8, 8);
    const int second = bits(c, 0, 8);
    if (first >= kCountFirst && first <= kCountLast) {
        heard_.afs.start(first - kCountFirst);
        heard_.afs.add(second);
    } else {
        if (heard_.afs.complete() || heard_.afs.expected < 0) return;
        heard_.afs.add(first);
        heard_.afs.add(second);
    }
    if (!heard_.afs.complete() || heard_.afs.expected == 0) return;
    const std::vector<int>& codes = heard_.afs.codes;
    const auto khz = [](int code) { return code < 0 ? -code : afKhz(code); };
    const int tuned = codes.front();
    bool methodB = codes.size() >= 3 && codes.size() % 2 == 1;
    for (std::size_t i = 1; methodB && i + 1 < codes.size(); i += 2) {
        methodB = codes[i] == tuned || codes[i + 1] == tuned;
    }
    if (!methodB) {
        std::vector<int> list;
        for (const int code : codes) list.push_back(khz(code));
        heard_.station.alternatives = khzList(list);
        out.set("alt_frequencies_a", khzList(list));
    } else {
        std::vector<int> same;
        std::vector<int> regional;
        for (std::size_t i = 1; i + 1 < codes.size(); i += 2) {
            const int other = codes[i] == tuned ? codes[i + 1] : codes[i];
            // Ascending pair: the same programme; descending: a regional variant.
            (codes[i] < codes[i + 1] ? same : regional).push_back(khz(other));
        }
        JsonObject b;
        b.set("tuned_frequency", khz(tuned));
        b.set("same_programme", khzList(same));
        b.set("regional_variants", khzList(regional));
        heard_.station.alternatives = khzList(same);
        out.set("alt_frequencies_b", std::move(b));
    }
    heard_.afs.expected = -1;  // given: the next list starts again at its count
}

void Decoder::decodeSlowLabelling(const Group& g, JsonObject& out) {
    if (g.has(D)) {
        out.set("prog_item_number", g.block(D));
        if (auto started = itemStarted(g.block(D))) out.set("prog_item_started", *started);
    }
    if (!g.has(C)) return;
    const int c = g.block(C);
    out.set("has_linkage", bits(c, 15, 1) != 0);
    switch (bits(c, 12, 3)) {
        case 0: {
            if (heard_.station.pi >= 0) {
                const std::string_view country =
                    countryOf(bits(c, 0, 8), bits(heard_.station.pi, 12, 4));
                if (!country.empty()) {
                    heard_.station.country = std::string(country);
                    out.set("country", heard_.station.country);
                }
            }
            break;
        }
        case 3: {
            const std::string_view language = languageName(bits(c, 0, 8));
            if (!language.empty()) {
                heard_.station.language = std::string(language);
                out.set("language", heard_.station.language);
            }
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

// RadioText: 2A sixteen segments of four characters (blocks C and D), 2B sixteen of two (D).
// Segments add up over the station's repeats of one message (its A/B flag unchanged), so that a
// group lost costs a repeat, not the text. Given on the group that completes it: once every
// segment up to its end-of-text character is in, once all sixteen are, or, for a text of no fixed
// length with neither, when the station starts it over with every segment seen in. Given once
// per completion (padding after the end completes nothing), again each time it comes whole again.
void Decoder::decodeRadioText(const Group& g, JsonObject& out) {
    const bool versionB = g.versionB();
    if (!g.has(D) || (!versionB && !g.has(C))) return;
    const int width = versionB ? 2 : 4;
    const int ab = bits(g.block(B), 4, 1);
    const int segment = bits(g.block(B), 0, 4);
    Segments& rt = heard_.radiotext;
    if (rt.width != width || rt.ab != ab) {
        rt.reset(16, width);
        rt.ab = ab;
        rt.last = -1;
    }
    const auto give = [&](int length) {
        std::string text =
            trimRight(textOf(std::string_view(rt.bytes.data(), static_cast<std::size_t>(length))));
        rt.given = true;
        if (text.empty()) return;
        heard_.station.radiotext = text;
        out.set("radiotext", text);
        out.set("rt_ab", ab ? "B" : "A");
    };
    const auto endAt = [&rt]() -> int {
        for (std::size_t i = 0; i < rt.bytes.size(); ++i) {
            if (rt.has(static_cast<int>(i) / rt.width) && rt.bytes[i] == kEndOfText) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    if (segment == 0 && rt.received != 0) {
        // Started over: a text without an end is whole where every segment seen is in.
        if (!rt.given && endAt() < 0 && rt.last < 15 && rt.allUpTo(rt.last)) {
            give((rt.last + 1) * width);
        }
        if (rt.given) {
            rt.received = 0;
            rt.given = false;
        }
    }
    char text[4];
    if (versionB) {
        bytesOf(g.block(D), text);
    } else {
        bytesOf(g.block(C), text);
        bytesOf(g.block(D), text + 2);
    }
    rt.put(segment, text);
    rt.last = std::max(rt.last, segment);
    if (rt.given || out.has("radiotext")) return;
    if (const int end = endAt(); end >= 0) {
        if (rt.allUpTo(end / width)) give(end);
    } else if (rt.allUpTo(15)) {
        give(16 * width);
    }
}

void Decoder::decodeOdaAnnouncement(const Group& g) {
    if (!g.has(D) || g.block(D) != kRtPlusAid) return;
    const int application = bits(g.block(B), 0, 5);  // type in bits 4..1, version in bit 0
    heard_.rtPlusGroupType = bits(application, 1, 4) * 2 + bits(application, 0, 1);
}

// RadioText+: two tags, each a content type, a start and a length in the current RadioText.
void Decoder::decodeRtPlus(const Group& g, JsonObject& out) {
    if (!g.has(C) || !g.has(D)) return;
    const int b = g.block(B);
    const int c = g.block(C);
    const int d = g.block(D);
    JsonObject plus;
    plus.set("item_running", bits(b, 3, 1) != 0);
    plus.set("item_toggle", bits(b, 4, 1));
    struct Tag {
        int type, start, length;
    };
    const Tag tags[] = {
        {bits(b, 0, 3) << 3 | bits(c, 13, 3), bits(c, 7, 6), bits(c, 1, 6)},
        {bits(c, 0, 1) << 5 | bits(d, 11, 5), bits(d, 5, 6), bits(d, 0, 5)},
    };
    std::vector<JsonObject> list;
    const std::string& rt = heard_.station.radiotext;
    for (const Tag& t : tags) {
        const std::string_view type = rtPlusContentType(t.type);
        if (t.type == 0 || type.empty() || rt.empty()) continue;
        // Markers count characters of the RadioText; its text is UTF-8 here, so they are
        // counted as characters, not bytes.
        std::string data;
        int index = 0;
        for (std::size_t i = 0; i < rt.size();) {
            std::size_t n = 1;
            const auto lead = static_cast<unsigned char>(rt[i]);
            if (lead >= 0xF0) {
                n = 4;
            } else if (lead >= 0xE0) {
                n = 3;
            } else if (lead >= 0xC0) {
                n = 2;
            }
            if (index >= t.start && index <= t.start + t.length) data += rt.substr(i, n);
            i += n;
            ++index;
        }
        data = trimRight(data);
        if (data.empty()) continue;
        JsonObject tag;
        tag.set("content-type", std::string(type)).set("data", data);
        list.push_back(std::move(tag));
    }
    plus.set("tags", std::move(list));
    out.set("radiotext_plus", std::move(plus));
}

void Decoder::decodeClock(const Group& g, JsonObject& out) {
    if (!g.has(C) || !g.has(D)) return;
    const int b = g.block(B);
    const int c = g.block(C);
    const int d = g.block(D);
    const int mjd = bits(b, 0, 2) << 15 | bits(c, 1, 15);
    const int hour = bits(c, 0, 1) << 4 | bits(d, 12, 4);
    const int minute = bits(d, 6, 6);
    const int offset = bits(d, 0, 5) * (bits(d, 5, 1) ? -1 : 1);
    if (const auto text = clockText(mjd, hour, minute, offset)) {
        heard_.station.clockTime = *text;
        out.set("clock_time", *text);
    }
}

void Decoder::decodePtyName(const Group& g, JsonObject& out) {
    if (!g.has(C) || !g.has(D)) return;
    const int ab = bits(g.block(B), 4, 1);
    const int segment = bits(g.block(B), 0, 1);
    if (heard_.ptyName.width == 0 || heard_.ptyName.ab != ab) {
        heard_.ptyName.reset(2, 4);
        heard_.ptyName.ab = ab;
    }
    char text[4];
    bytesOf(g.block(C), text);
    bytesOf(g.block(D), text + 2);
    heard_.ptyName.put(segment, text);
    if (segment == 1 && heard_.ptyName.allUpTo(1)) {
        out.set("pty_name", textOf(std::string_view(heard_.ptyName.bytes.data(), 8)));
        heard_.ptyName.received = 0;
    }
}

// EON: what another network carries, by its PI (block D).
void Decoder::decodeOtherNetwork(const Group& g, JsonObject& out) {
    if (!g.has(D)) return;
    const int b = g.block(B);
    const int onPi = g.block(D);
    OtherNetwork& on = heard_.others[onPi];
    JsonObject o;
    o.set("pi", piText(onPi));
    o.set("tp", bits(b, 4, 1) != 0);
    if (g.versionB()) {
        o.set("ta", bits(b, 3, 1) != 0);
        out.set("other_network", std::move(o));
        return;
    }
    if (!g.has(C)) {
        out.set("other_network", std::move(o));
        return;
    }
    const int c = g.block(C);
    const int variant = bits(b, 0, 4);
    if (variant <= 3) {
        if (on.ps.width == 0) on.ps.reset(4, 2);
        char text[2];
        bytesOf(c, text);
        on.ps.put(variant, text);
        if (on.ps.allUpTo(3)) {
            o.set("ps", textOf(std::string_view(on.ps.bytes.data(), 8)));
            on.ps.received = 0;
        }
    } else if (variant == 4) {
        const int first = bits(c, 8, 8);
        if (first >= kCountFirst && first <= kCountLast) {
            on.afs.start(first - kCountFirst);
        } else {
            on.afs.add(first);
        }
        on.afs.add(bits(c, 0, 8));
        if (on.afs.complete() && on.afs.expected > 0) {
            std::vector<int> list;
            for (const int code : on.afs.codes) list.push_back(code < 0 ? -code : afKhz(code));
            o.set("alt_frequencies", khzList(list));
            on.afs.expected = -1;
        }
    } else if (variant <= 8) {
        const int mapped = bits(c, 0, 8);
        if (mapped >= kAfFirst && mapped <= kAfLast) o.set("kilohertz", afKhz(mapped));
    } else if (variant == 12) {
        o.set("has_linkage", bits(c, 15, 1) != 0);
    } else if (variant == 13) {
        o.set("prog_type", std::string(ptyName(bits(c, 11, 5), rbds_)));
        o.set("ta", bits(c, 0, 1) != 0);
    } else if (variant == 14) {
        o.set("prog_item_number", c);
        if (auto started = itemStarted(c)) o.set("prog_item_started", *started);
    }
    out.set("other_network", std::move(o));
}

// Long PS: eight segments of four bytes, UTF-8 as sent, ended early by an end-of-text.
void Decoder::decodeLongPs(const Group& g, JsonObject& out) {
    if (!g.has(C) || !g.has(D)) return;
    if (heard_.longPs.width == 0) heard_.longPs.reset(8, 4);
    const int segment = bits(g.block(B), 0, 3);
    if (segment == 0 && heard_.longPs.given) heard_.longPs.reset(8, 4);
    char text[4];
    bytesOf(g.block(C), text);
    bytesOf(g.block(D), text + 2);
    heard_.longPs.put(segment, text);
    if (heard_.longPs.given) return;
    int length = -1;
    for (int i = 0; i < 4 && length < 0; ++i) {
        if (text[i] == kEndOfText) length = segment * 4 + i;
    }
    if (length < 0 && heard_.longPs.allUpTo(7)) length = 32;
    if (length < 0 || !heard_.longPs.allUpTo(segment)) return;
    std::string value(heard_.longPs.bytes.data(), static_cast<std::size_t>(length));
    const std::size_t nul = value.find('\0');
    if (nul != std::string::npos) value.resize(nul);
    value = trimRight(value);
    heard_.longPs.given = true;
    if (value.empty()) return;
    heard_.station.longPs = value;
    out.set("long_ps", value);
}

}  // namespace rds
