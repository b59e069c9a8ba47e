#include "receiver/pace_check.h"

#include <cstdio>
#include <vector>

#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/chip_command.h"
#include "receiver/commands.h"

namespace receiver {
namespace {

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

std::string paceTrial(Receiver& rx, const std::optional<ChipRevision>& reference, int volumeAfter) {
    // 0x2A: 101010, every bit the other of the one before.
    constexpr int kVolumePattern = 0x2A;
    rx.forgetNaks();
    std::string fault;
    std::vector<ChipRevision> revisions;
    // The interrupt bits of the status byte move with the chip's work (a tune completes); CTS
    // and ERR, and every byte after it, stay.
    const auto steady = [](ChipRevision r) {
        r.status &= si4735::kStatusCts | si4735::kStatusErr;
        return r;
    };
    for (int i = 0; i < 3 && fault.empty(); ++i) {
        revisions.push_back(steady(rx.Get_Rev()));
        const ChipRevision& r = revisions.back();
        if ((r.status & si4735::kStatusCts) == 0 || (r.status & si4735::kStatusErr) != 0) {
            fault = "GET_REV read " + revisionText(r);
        } else if (r != revisions.front()) {
            fault = "GET_REV read " + revisionText(revisions.front()) + ", then " + revisionText(r);
        } else if (reference && r != steady(*reference)) {
            fault = "GET_REV read " + revisionText(r) + " where the standard step read " +
                    revisionText(steady(*reference));
        }
    }
    if (fault.empty()) fault = volumeFault(rx, kVolumePattern);
    if (fault.empty()) fault = volumeFault(rx, volumeAfter);
    if (!rx.firstNak().empty()) return "a frame not acknowledged: " + rx.firstNak();
    return fault;
}

std::string paceFault(Receiver& rx, int port) {
    line::LineInterface& line = rx.line();
    const double stepMs = rx.pace().stepMs();
    if (!rx.pace().fasterThanStandard() || !line.isOpen()) return {};
    // What the chip says of itself at the standard step (a receiver of its own on the same
    // line), to hold the faster reads against.
    const ChipRevision reference = Receiver(line).Get_Rev();
    const std::string fault = paceTrial(rx, reference, kStartVolume);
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
