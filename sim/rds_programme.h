#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What an FM station broadcasts in RDS, and the groups its encoder sends, one every 87.6 ms
// (four 26-bit blocks at 1187.5 bit/s), on the board's clock. Written from the RDS standard
// (EN 50067) and the RadioText+ document of the RDS Forum, apart from the bench's decoder, so
// that each checks the other.
namespace sim {

// How a station lays out its RadioText, as stations are seen to do.
enum class TextStyle {
    Ended,    // 2A, the message ended by 0x0D
    Padded,   // 2A, the message padded with spaces to 64 characters
    Short,    // 2B, up to 32 characters, ended by 0x0D where shorter
    Unended,  // 2A, as many segments as the message needs, neither ended nor padded
};

struct RdsProgramme {
    int pi = 0;
    // The programme service name: one, or several the station rotates through (a "dynamic PS"),
    // each held for psSeconds.
    std::vector<std::string> ps;
    double psSeconds = 0;
    int pty = 0;
    bool tp = false;
    bool ta = false;
    bool music = true;
    int di = 0x1;  // decoder identification: bit 0 stereo, 1 artificial head, 2 compressed,
                   // 3 dynamic PTY
    // RadioText messages, each sent for rtSeconds, the A/B flag toggled at each change.
    std::vector<std::string> radiotexts;
    double rtSeconds = 0;
    TextStyle textStyle = TextStyle::Ended;
    // Clock time (4A) at each minute, with the local offset in half hours; -99: none sent.
    int clockOffsetHalfHours = -99;
    std::vector<int> alternatives;  // AF method A, 10 kHz units (the tuned one first)
    int ecc = -1;                   // extended country code (1A variant 0); -1: none sent
    int language = -1;              // 1A variant 3; -1: none sent
    int pin = 0;                    // programme item number (1A block D)
    std::string ptyName;            // 10A; empty: none sent
    // RadioText+ (announced in 3A, sent in 11A): the message's "Artist - Title" tagged.
    bool rtPlus = false;
};

// One group as the encoder sends it.
struct RdsBlocks {
    std::array<std::uint16_t, 4> block{};
};

// The UTC time at the board's clock 0: 2026-12-31 22:59:30 (MJD 61405), so that a station an
// hour ahead of UTC crosses midnight into a new year in the first minute.
inline constexpr int kClockStartMjd = 61405;
inline constexpr int kClockStartSeconds = 22 * 3600 + 59 * 60 + 30;

// How long a group takes on the air, ns: 104 bits at 1187.5 bit/s.
inline constexpr std::int64_t kGroupNs = 87'578'947;

// The group the station sends as its `index`-th since the board's clock began.
RdsBlocks rdsGroup(const RdsProgramme& p, std::int64_t index);

}  // namespace sim
