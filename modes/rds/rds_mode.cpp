/*
 * Reads a station's RDS from the receiver and writes it as a terminal panel, JSON lines or hex
 * lines. runRead fills an RdsSetup from the options and hands it to runRds, which calls back with
 * each group; the callback passes it through one decoder, kept for the whole reading, and then
 * writes it in the chosen form. A failed write becomes a stop request, so a reading whose output
 * has closed ends by the same path as one the user stops.
 */
#include "modes/rds/rds_mode.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

#include "os/time_units.h"
#include "modes/common/terminal.h"
#include "modes/rds/rds_panel.h"
#include "modes/rds/rds_reading.h"
#include "rds/decoder.h"
#include "rds/hex.h"
#include "rds/text.h"

namespace modes {
namespace {

// The live panel is drawn again at most this often, ms.
constexpr double kPanelMs = 200;

// Tests that the option is present at all, whatever its value, since flags such as --json carry
// none.
bool has(const ModeContext& c, const char* flag) {
    return c.options.values.count(flag) != 0;
}

std::string checkChannel(const QString& value) {
    const receiver::ParsedChannel p = receiver::parseChannel(value.toStdString());
    if (!p.channel) return "--rds: " + p.error;
    if (p.channel->band != receiver::Band::Fm) {
        return "--rds takes an FM channel (FM:91.4): RDS is broadcast in FM only";
    }
    return {};
}

// Zero is refused because runRds takes zero seconds as no end at all; the upper limit is 24 hours.
// Text that is no number leaves ok false and gets the same message.
std::string checkSeconds(const QString& value) {
    bool ok = false;
    const double s = value.toDouble(&ok);
    if (ok && std::isfinite(s) && s > 0 && s <= 86400) return {};
    return "--seconds takes a time over 0 s, up to 86400 s, not '" + value.toStdString() + "'";
}

// The panel on a terminal: drawn in place, the cursor left below it.
class Panel {
  public:
    explicit Panel(std::ostream& out) : out_(out) {}
    void draw(const rds::Station& st, const RdsReading& r) {
        const std::vector<std::string> lines = rdsPanel(st, r, terminalColumns());
        // After a draw of four lines this moves the cursor up four; each line then clears its row
        // before it is written, so a shorter text leaves no tail of the old one.
        if (drawn_ > 0) out_ << "\033[" << drawn_ << 'A';
        for (const std::string& line : lines) out_ << "\r\033[K" << line << '\n';
        out_ << std::flush;
        drawn_ = static_cast<int>(lines.size());
    }

  private:
    std::ostream& out_;
    // Lines the last draw left above the cursor; 0 before the first draw, when there is nothing to
    // go back over.
    int drawn_ = 0;
};

int runRead(ModeContext& c) {
    // The dereference relies on checkChannel having accepted this same text.
    const receiver::Channel channel =
        *receiver::parseChannel(c.options.value("rds").toStdString()).channel;
    const bool hex = has(c, "hex");
    // Hex wins over JSON, and output that is not a terminal gets JSON without the flag.
    const bool json = !hex && (has(c, "json") || !isTerminal(stdout));
    rds::Decoder decoder(c.options.rbds);
    RdsSetup setup;
    // Only the BusSetup part is assigned. The fields RdsSetup adds keep their defaults, so without
    // --seconds the reading runs until it is stopped.
    static_cast<BusSetup&>(setup) = busSetupOf(c);
    setup.channel = channel;
    if (const QString s = c.options.value("seconds"); !s.isEmpty()) setup.seconds = s.toDouble();
    bool readerGone = false;
    // The old stopRequested is copied into the lambda before the new one replaces it; calling it
    // through setup would recurse without end. readerGone is held by reference and must outlive
    // runRds.
    setup.stopRequested = [stop = setup.stopRequested, &readerGone] {
        return stop() || readerGone;
    };
    Panel panel(c.out);
    // Set back one full interval so that the first group is drawn at once.
    std::int64_t drawnNs = c.backend.nowNs() - os::nsOfMs(kPanelMs);
    setup.onGroup = [&](const receiver::RdsGroupRead& g, const RdsReading& sofar) {
        const rds::JsonObject fields = receiver::decodeRead(decoder, g);
        if (hex) {
            c.out << rds::hexLine(g.group) << '\n' << std::flush;
        } else if (json) {
            if (!fields.empty()) c.out << fields.text() << '\n' << std::flush;
        } else if (const std::int64_t now = c.backend.nowNs();
                   now - drawnNs >= os::nsOfMs(kPanelMs)) {
            panel.draw(decoder.station(), sofar);
            drawnNs = now;
        }
        readerGone = !c.out;
    };
    const RdsReading r = runRds(c.line, setup);
    if (readerGone) return kDone;
    // Groups that came within 200 ms of the last draw may not be on the panel yet; this draw
    // brings them in with the final counts.
    if (!hex && !json && r.groups > 0) panel.draw(decoder.station(), r);
    if (r.groups > 0) c.err << c.program << ": " << rdsSummary(r) << '\n';
    return reportOutcome(c, r);
}

}  // namespace

const ModeRow& rdsMode() {
    static const ModeRow row{
        .option = "rds",
        .valueName = "FM:FREQ",
        .help =
            "No window: start the receiver in FM, tune FREQ (MHz with a decimal point or 10 kHz "
            "units), turn RDS on and read every group the chip's FIFO holds. On a terminal a "
            "live panel (PI, PS, PTY, TP/TA, RadioText, clock, AF, groups a second, block "
            "errors); else, or with --json, one JSON line a group with the keys RDS decoders "
            "use (pi, group, ps, radiotext, clock_time, ...); --hex: RDS Spy hex lines. E.g. "
            "--rds FM:91.4 --seconds 30. Exit status 0 groups were read, 1 no RDS on the "
            "channel or the chip failed, 2 bad arguments or no port.",
        .companions = {"rbds"},
        .check = checkChannel,
        .run = runRead,
        .own = {{.name = "json", .help = "With --rds: JSON lines on a terminal too."},
                {.name = "hex",
                 .help = "With --rds: RDS Spy hex lines, one a group, ---- for a block lost or "
                         "corrected heavily."},
                {.name = "seconds",
                 .valueName = "N",
                 .help = "With --rds: read for N seconds, then stop (default: until Ctrl+C).",
                 .check = checkSeconds}},
        .oneOf = {{"hex", "json"}}};
    return row;
}

}  // namespace modes
