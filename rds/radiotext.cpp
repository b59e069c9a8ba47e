// The decoder's RadioText, the open data announcements and RadioText+.
#include <algorithm>
#include <cstdio>

#include "rds/decoder.h"
#include "rds/decoder_bits.h"
#include "rds/tables.h"
#include "rds/text.h"

namespace rds {
namespace {

// Where the received part of a message holds its end of text; -1 where it holds none.
int endOf(const std::vector<char>& bytes, int width, std::uint32_t received) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto segment = static_cast<int>(i) / width;
        if (((received >> segment) & 1) != 0 && bytes[i] == kEndOfText) return static_cast<int>(i);
    }
    return -1;
}

// The characters `from` to `to` (inclusive) of UTF-8 text: RadioText+ counts characters of the
// RadioText, one a byte as sent, whatever their UTF-8 length here.
std::string characters(const std::string& text, int from, int to) {
    std::string out;
    int index = 0;
    for (std::size_t i = 0; i < text.size(); ++index) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
            ++n;
        }
        if (index >= from && index <= to) out.append(text, i, n);
        i += n;
    }
    return out;
}

std::string groupTypeName(int code) {
    return std::to_string(code >> 1) + ((code & 1) != 0 ? "B" : "A");
}

}  // namespace

// RadioText: 2A sixteen segments of four characters (blocks C and D), 2B sixteen of two (D).
// Segments add up over the station's repeats of one message (its A/B flag unchanged), so that a
// group lost costs a repeat, not the text. Given on the group that completes it: once every
// segment up to its end-of-text character is in, once all sixteen are, or, for a text of no fixed
// length with neither, when the station starts it over after a pass that brought every segment
// of it in order. Given once, and again only when it changes: another character, another A/B
// flag, another station (padding after the end completes nothing, a station sending the same
// text over and over gives it once). (Another widely used decoder gives a text once two passes
// agree; this one gives it once it is whole, its segments checked one by one.)
void Decoder::decodeRadioText(const Group& g, JsonObject& out) {
    const bool versionB = g.versionB();
    const int width = versionB ? 2 : 4;
    const int ab = bits(g.block(B), 4, 1);
    const int segment = bits(g.block(B), 0, 4);
    RadioText& rt = air_.radiotext;
    if (rt.width != width || rt.ab != ab) {
        rt = RadioText{};
        rt.reset(16, width);
        rt.ab = ab;
    }
    if (lost_ != rt.lostAt) rt.next = -1;  // a group lost since the last segment: maybe one
    rt.lostAt = lost_;
    bool gaveNow = false;
    if (segment == 0) {
        if (rt.received != 0) gaveNow = radioTextStartsOver(out);
        rt.next = 1;
    } else if (segment == rt.next) {
        rt.next = segment + 1;
    } else if (segment + 1 != rt.next) {  // neither the next nor the last sent again
        rt.next = -1;
    }
    rt.last = std::max(rt.last, segment);
    if (!g.has(D) || (!versionB && !g.has(C))) return;
    char text[4];
    if (versionB) {
        bytesOf(g.block(D), text);
    } else {
        bytesOf(g.block(C), text);
        bytesOf(g.block(D), text + 2);
    }
    const bool sure = g.sure(D) && (versionB || g.sure(C));
    if (!rt.put(segment, text, sure) || rt.given || gaveNow) return;
    if (const int end = endOf(rt.bytes, width, rt.received); end >= 0) {
        if (rt.allUpTo(end / width)) giveRadioText(end, out);
    } else if (rt.allUpTo(15)) {
        giveRadioText(16 * width, out);
    }
}

// The station sent the first segment again. A text of no fixed length is whole where the pass
// before brought every segment from the first to the last in order, with no group lost between
// and more than one segment: one segment seen twice may be all that came of a longer text.
bool Decoder::radioTextStartsOver(JsonObject& out) {
    RadioText& rt = air_.radiotext;
    bool gave = false;
    if (!rt.given && endOf(rt.bytes, rt.width, rt.received) < 0 && rt.last >= 1 && rt.last < 15 &&
        rt.next == rt.last + 1 && rt.allUpTo(rt.last)) {
        giveRadioText((rt.last + 1) * rt.width, out);
        gave = true;
    }
    if (rt.given) {
        rt.received = 0;
        rt.given = false;
    }
    return gave;
}

void Decoder::giveRadioText(int length, JsonObject& out) {
    RadioText& rt = air_.radiotext;
    const std::string text = trimRight(stationText(rt.view(static_cast<std::size_t>(length))));
    rt.given = true;
    if (text.empty()) return;
    rt.whole = text;
    rt.wholeAt = ++air_.completions;
    Station& st = air_.station;
    const bool changed = st.radiotext != text || air_.radiotextAb != rt.ab;
    if (st.radiotext != text) st.rtPlus.clear();  // the tags were another text's
    st.radiotext = text;
    air_.radiotextAb = rt.ab;
    if (!changed) return;
    out.set("radiotext", text);
    out.set("rt_ab", rt.ab != 0 ? "B" : "A");
}

// 3A: an open data application (block D) announced for a group type (block B). Only a type
// free for such use is taken over; an announcement that names a type of the standard's own
// features (0A for the PS, 2A for the RadioText...) is shown and changes nothing.
void Decoder::decodeOdaAnnouncement(const Group& g, JsonObject& out) {
    if (!g.sure(D)) return;
    const int code = bits(g.block(B), 0, 5);  // type in bits 4..1, version in bit 0
    const int aid = g.block(D);
    char id[16];
    std::snprintf(id, sizeof id, "0x%04X", aid);
    JsonObject oda;
    oda.set("oda_group", groupTypeName(code));
    oda.set("app_id", id);
    if (aid == kRtPlusAid) oda.set("app_name", "RadioText+ (RT+)");
    out.set("open_data_app", std::move(oda));
    if (freeForOda(code)) air_.oda[code] = aid;
}

// RadioText+: two tags, each a content type, a start and a length in the RadioText of the
// message being sent. Given only once that message is whole, and, after the item toggle says a
// new item began, once it came whole since; while no item runs, no item tag is given.
void Decoder::decodeRtPlus(const Group& g, JsonObject& out) {
    if (!g.sure(C) || !g.sure(D)) return;
    const int b = g.block(B);
    const int c = g.block(C);
    const int d = g.block(D);
    const bool running = bits(b, 3, 1) != 0;
    const int toggle = bits(b, 4, 1);
    if (air_.rtPlusToggle >= 0 && toggle != air_.rtPlusToggle) {
        air_.rtPlusToggledAt = air_.completions;
    }
    air_.rtPlusToggle = toggle;
    const RadioText& rt = air_.radiotext;
    if (rt.whole.empty() || rt.wholeAt <= air_.rtPlusToggledAt) return;
    struct Tag {
        int type, start, length;
    };
    const Tag marks[] = {
        {bits(b, 0, 3) << 3 | bits(c, 13, 3), bits(c, 7, 6), bits(c, 1, 6)},
        {bits(c, 0, 1) << 5 | bits(d, 11, 5), bits(d, 5, 6), bits(d, 0, 5)},
    };
    std::vector<RtPlusTag> tags;
    for (const Tag& t : marks) {
        const std::string_view type = rtPlusContentType(t.type);
        if (t.type == 0 || type.empty()) continue;
        if (!running && type.substr(0, 5) == "item.") continue;
        std::string data = trimRight(characters(rt.whole, t.start, t.start + t.length));
        if (!data.empty()) tags.push_back({std::string(type), std::move(data)});
    }
    air_.station.rtPlus = tags;
    std::vector<JsonObject> list;
    for (const RtPlusTag& tag : tags) {
        JsonObject o;
        o.set("content-type", tag.contentType).set("data", tag.data);
        list.push_back(std::move(o));
    }
    JsonObject plus;
    plus.set("item_running", running);
    plus.set("item_toggle", toggle);
    plus.set("tags", std::move(list));
    out.set("radiotext_plus", std::move(plus));
}

}  // namespace rds
