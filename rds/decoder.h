#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rds/group.h"
#include "rds/json.h"

// From groups to what they carry, as RDS listeners read it: one JSON object a group, with the
// fields that group carried or completed (the keys RDS people's tools use), and the station as
// it stands so far for a live view. What is given is what the decoder can vouch for: a text
// once it is whole, a block the receiver corrected heavily once a second copy agrees, a new PI
// once it comes twice.
namespace rds {

// One RadioText+ tag: its content type ("item.artist") and the text it marks.
struct RtPlusTag {
    std::string contentType;
    std::string data;
    bool operator==(const RtPlusTag&) const = default;
};

// What is known of the station on air: each text the last one completed.
struct Station {
    int pi = -1;
    std::string ps;         // 8 characters, spaces kept
    std::string radiotext;  // trailing spaces trimmed
    std::string ptyName;    // the programme type's name, as the options say (RDS or RBDS)
    std::string ptyn;       // the programme type name the station gives itself (10A)
    bool tp = false;
    bool ta = false;
    std::string clockTime;                   // the last CT, local ISO 8601
    std::vector<std::int64_t> alternatives;  // AF, kHz
    std::string country;
    std::string language;
    std::string longPs;
    std::vector<RtPlusTag> rtPlus;  // the tags of the RadioText shown, as its station sent them
    std::int64_t groups = 0;        // groups decoded as this station's
};

class Decoder {
  public:
    explicit Decoder(bool rbds = false) : rbds_(rbds) {}

    // One group's fields. A block that is missing or uncorrectable is never decoded; a group
    // without block B gives its PI alone (if any), one without either gives an empty object. A
    // group of another PI than the station's gives an empty object too (skippedGroups), until
    // that PI comes twice in a row from blocks with few errors: then it is the station, and all
    // that was known starts again.
    JsonObject decode(const Group& g);
    // At most `groups` groups were lost before the next one (the FIFO overflowed, the receiver
    // lost sync): a text of no fixed length is not given across the gap, nor a PS across one
    // that could hide the end of one name and the start of the next.
    void gap(int groups) { lost_ += groups; }
    // Starts over, nothing known (a new channel).
    void reset() { *this = Decoder(rbds_); }

    const Station& station() const { return air_.station; }
    // Groups passed over because their PI was not the station's.
    std::int64_t skippedGroups() const { return skipped_; }

  private:
    // Text that comes in segments: PS (4 of 2), RadioText (16 of 4 or of 2), PTYN (2 of 4),
    // long PS (8 of 4), another network's PS (4 of 2).
    struct Segments {
        std::vector<char> bytes;
        std::vector<std::int64_t> candidates;  // a heavily corrected copy awaiting a second
        std::uint32_t received = 0;            // a bit a segment
        int width = 0;                         // bytes a segment
        int ab = -1;                           // the text A/B flag it was filled under
        bool given = false;                    // completed and given since the last start
        int next = -1;                         // the segment expected next in an unbroken pass
        std::int64_t lostAt = 0;               // the decoder's lost groups at the last segment
        void reset(int segments, int segmentWidth);
        // A segment's bytes; from blocks corrected heavily (not `sure`) only once a second copy
        // agrees. False where it was not taken.
        bool put(int segment, const char* text, bool sure);
        bool has(int segment) const { return (received >> segment) & 1; }
        bool allUpTo(int segment) const;  // 0..segment received
        std::string_view view(std::size_t length) const { return {bytes.data(), length}; }
    };
    struct RadioText : Segments {
        int last = -1;              // the highest segment the station sent of this message
        std::string whole;          // the message as last given whole
        std::int64_t wholeAt = -1;  // the completion count when it was
    };
    // An AF list in the making, method A or B.
    struct AfList {
        int expected = -1;  // AFs the list has, from its count code; -1 before one
        std::vector<int> codes;
        std::vector<int> pairs;  // each pair taken, so that a group sent again adds nothing
        bool lfMfNext = false;
        void start(int count);
        void add(int code);
        // One pair of codes; false where the list already has it.
        bool addPair(int first, int second);
        bool complete() const {
            return expected >= 0 && static_cast<int>(codes.size()) >= expected;
        }
    };
    struct OtherNetwork {
        Segments ps;
        AfList afs;
    };
    // All that is known of one station; a new PI starts it again.
    struct OnAir {
        Station station;
        Segments ps;
        RadioText radiotext;
        std::int64_t completions = 0;  // RadioTexts completed
        int radiotextAb = -1;          // the A/B flag of the RadioText given last
        Segments ptyn;
        Segments longPs;
        AfList afs;
        std::map<int, int> oda;  // group type code (type * 2 + version B) -> application id
        int rtPlusToggle = -1;
        std::int64_t rtPlusToggledAt = -1;  // completions when the item toggle last changed
        std::map<int, OtherNetwork> others;
        void reset(int pi) {
            *this = OnAir{};
            station.pi = pi;
        }
    };

    bool takesPi(const Group& g, int pi);
    void decodeByType(const Group& g, JsonObject& out);
    void decodeBasicTuning(const Group& g, JsonObject& out);
    void decodePs(const Group& g, JsonObject& out);
    void decodeAf(int c, JsonObject& out);
    void decodeSlowLabelling(const Group& g, JsonObject& out);
    void decodeRadioText(const Group& g, JsonObject& out);
    bool radioTextStartsOver(JsonObject& out);
    void giveRadioText(int length, JsonObject& out);
    void decodeOdaAnnouncement(const Group& g, JsonObject& out);
    void decodeRtPlus(const Group& g, JsonObject& out);
    void decodeClock(const Group& g, JsonObject& out);
    void decodePtyn(const Group& g, JsonObject& out);
    void decodeOtherNetwork(const Group& g, JsonObject& out);
    void decodeOtherNetworkVariant(int variant, int c, OtherNetwork& on, JsonObject& o);
    void decodeLongPs(const Group& g, JsonObject& out);

    bool rbds_;
    OnAir air_;
    int candidatePi_ = -1;  // another PI seen once, that takes over if it comes again
    std::int64_t skipped_ = 0;
    std::int64_t lost_ = 0;  // groups lost or unreadable so far (a gap counts many)
};

// A PI as RDS tools print it: "0x6204".
std::string piText(int pi);
// An AF code (1..204) in kHz: 87600 for 1.
int afKhz(int code);
// An LF/MF AF code after code 250, in kHz: 153 for 1 (LF, 9 kHz steps), 531 for 16 (MF); 0 for
// a code that names none.
int lfMfKhz(int code);
// CT's date and time: local time with its offset, "2017-04-04T23:43:00+02:00" ("Z" at offset 0);
// nothing where the fields are out of range.
std::optional<std::string> clockText(int mjd, int hour, int minute, int offsetHalfHours);
// Whether a group type (type * 2 + version B) may carry an open data application: not one the
// standard gives to a feature of its own (0A..2B, 3A, 4A, 10A, 14A..15B).
bool freeForOda(int groupTypeCode);

}  // namespace rds
