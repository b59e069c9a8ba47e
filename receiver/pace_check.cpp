#include "receiver/pace_check.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "line/frame_log.h"
#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/chip_command.h"
#include "receiver/commands.h"

namespace receiver {
namespace {

// The first frame with a NAK where the chip should have acknowledged: any byte of a write, the
// address of a read (the program itself ends a read with one), or a frame cut short.
class NakWatch {
  public:
    void frame(const std::string& text) {
        if (!first_.empty()) return;
        std::istringstream words(text);
        std::string time;
        std::string kind;
        words >> time >> kind;
        bool address = true;
        for (std::string byte; words >> byte; address = false) {
            const bool nak = byte.back() == 'N' || byte.front() == '+';
            if (nak && (kind == "W" || address)) {
                first_ = text.substr(text.find(" " + kind + " ") + 1);
                return;
            }
        }
    }
    const std::string& first() const { return first_; }

  private:
    std::string first_;
};

std::string revisionText(const ChipRevision& r) {
    char text[64];
    std::snprintf(text, sizeof text, "status 0x%02X, part %d, firmware %c%c, revision %c",
                  r.status & 0xFF, r.partNumber, r.firmwareMajor, r.firmwareMinor, r.chipRevision);
    return text;
}

std::string volumeFault(Receiver& rx, int value) {
    const CommandAnswer set = setProperty(rx, si4735::PROP_RX_VOLUME, value);
    if (!set.clearToSend || set.refused()) return "SET_PROPERTY RX_VOLUME was not taken";
    const CommandAnswer got = getProperty(rx, si4735::PROP_RX_VOLUME);
    if (!got.clearToSend || propertyValue(got) != value) {
        return "RX_VOLUME written as " + std::to_string(value) + " read back as " +
               std::to_string(propertyValue(got));
    }
    return {};
}

}  // namespace

std::string paceFault(Receiver& rx, const std::optional<ChipRevision>& reference, int volumeAfter) {
    // 0x2A: 101010, every bit the other of the one before.
    constexpr int kVolumePattern = 0x2A;
    NakWatch naks;
    line::FrameLog log(
        rx.line(), [&rx] { return rx.line().nowNs(); },
        [&naks](const std::string& text) { naks.frame(text); });
    Receiver watched(log);
    std::string fault;
    std::vector<ChipRevision> revisions;
    // The interrupt bits of the status byte move with the chip's work (a tune completes); CTS
    // and ERR, and every byte after it, stay.
    const auto fixed = [](ChipRevision r) {
        r.status &= si4735::kStatusCts | si4735::kStatusErr;
        return r;
    };
    for (int i = 0; i < 3 && fault.empty(); ++i) {
        revisions.push_back(fixed(watched.Get_Rev()));
        const ChipRevision& r = revisions.back();
        if ((r.status & si4735::kStatusCts) == 0 || (r.status & si4735::kStatusErr) != 0) {
            fault = "GET_REV read " + revisionText(r);
        } else if (r != revisions.front()) {
            fault = "GET_REV read " + revisionText(revisions.front()) + ", then " + revisionText(r);
        } else if (reference && r != fixed(*reference)) {
            fault = "GET_REV read " + revisionText(r) + " where the standard step read " +
                    revisionText(fixed(*reference));
        }
    }
    if (fault.empty()) fault = volumeFault(watched, kVolumePattern);
    if (fault.empty()) fault = volumeFault(watched, volumeAfter);
    if (!naks.first().empty()) return "a frame not acknowledged: " + naks.first();
    return fault;
}

std::string paceFaultOf(Receiver& rx, int port) {
    line::LineInterface& line = rx.line();
    const double stepMs = line.busStepMs();
    if (!line::fasterThanStandard(stepMs) || !line.isOpen()) return {};
    // What the chip says of itself at the standard step, to hold the faster reads against.
    line.setBusStepMs(line::kStandardStepMs);
    const ChipRevision reference = rx.Get_Rev();
    line.setBusStepMs(stepMs);
    const std::string fault = paceFault(rx, reference, kStartVolume);
    if (fault.empty() || !line.isOpen()) return {};
    char head[96];
    const std::string on = port > 0 ? line::portName(port) : std::string("this port");
    std::snprintf(head, sizeof head, "the bus does not hold at %g ms steps on %s: ", stepMs,
                  on.c_str());
    return head + fault +
           "; --probe finds the shortest step this board holds (the standard 0.2 ms holds on "
           "any)";
}

}  // namespace receiver
