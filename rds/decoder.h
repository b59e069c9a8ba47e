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
// it stands so far for a live view.
namespace rds {

// What is known of the station so far: each text the last one completed.
struct Station {
    int pi = -1;
    std::string ps;
    std::string radiotext;
    std::string ptyName;  // the programme type's name, as the options say (RDS or RBDS)
    bool tp = false;
    bool ta = false;
    std::string clockTime;                   // the last CT, local ISO 8601
    std::vector<std::int64_t> alternatives;  // AF, kHz
    std::string country;
    std::string language;
    std::string longPs;
};

class Decoder {
  public:
    explicit Decoder(bool rbds = false) : rbds_(rbds) {}

    // One group's fields. A block that is missing or uncorrectable is never decoded; a group
    // without block B gives its PI alone (if any), one without either gives an empty object.
    JsonObject decode(const Group& g);
    const Station& station() const { return heard_.station; }

  private:
    // Text that comes in segments: PS (4 of 2), RadioText (16 of 4 or of 2), PTYN (2 of 4),
    // long PS (8 of 4).
    struct Segments {
        std::vector<char> bytes;
        std::uint32_t received = 0;  // a bit a segment
        int width = 0;               // bytes a segment
        int ab = -1;                 // the text A/B flag it was filled under
        bool given = false;          // completed and given since the last start
        int next = 0;                // PS: the segment expected next, for an in-order pass
        int last = -1;               // RadioText: the highest segment seen of this message
        void reset(int segments, int segmentWidth);
        void put(int segment, const char* text);
        bool has(int segment) const { return (received >> segment) & 1; }
        bool allUpTo(int segment) const;  // 0..segment received
    };
    // An AF list in the making, method A or B.
    struct AfList {
        int expected = -1;  // AFs the list has, from its count code; -1 before one
        std::vector<int> codes;
        bool lfMfNext = false;
        void start(int count);
        // Adds one code of a pair; the frequency in kHz where it was one.
        void add(int code);
        bool complete() const {
            return expected >= 0 && static_cast<int>(codes.size()) >= expected;
        }
    };
    struct OtherNetwork {
        Segments ps;
        AfList afs;
    };

    void decodeBasicTuning(const Group& g, JsonObject& out);
    void decodePs(const Group& g, JsonObject& out);
    void decodeAf(int c, JsonObject& out);
    void decodeSlowLabelling(const Group& g, JsonObject& out);
    void decodeRadioText(const Group& g, JsonObject& out);
    void decodeOdaAnnouncement(const Group& g);
    void decodeRtPlus(const Group& g, JsonObject& out);
    void decodeClock(const Group& g, JsonObject& out);
    void decodePtyName(const Group& g, JsonObject& out);
    void decodeOtherNetwork(const Group& g, JsonObject& out);
    void decodeLongPs(const Group& g, JsonObject& out);

    // What has been heard of the station on air; a new PI starts all of it again.
    struct Heard {
        Station station;
        Segments ps;
        std::array<int, 4> psCandidates{-1, -1, -1, -1};  // a BLE 2 segment awaiting a second pass
        Segments radiotext;
        Segments ptyName;
        Segments longPs;
        AfList afs;
        int rtPlusGroupType = -1;  // the group (type * 2 + version B) that carries RadioText+
        std::map<int, OtherNetwork> others;
    };

    bool rbds_;
    Heard heard_;
};

// A PI as RDS tools print it: "0x6204".
std::string piText(int pi);
// An AF code (1..204) in kHz: 87600 for 1.
int afKhz(int code);
// CT's date and time: local time with its offset, "2017-04-04T23:43:00+02:00" ("Z" at offset 0);
// nothing where the fields are out of range.
std::optional<std::string> clockText(int mjd, int hour, int minute, int offsetHalfHours);

}  // namespace rds
