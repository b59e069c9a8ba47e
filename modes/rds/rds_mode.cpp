#include "modes/rds/rds_mode.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

#include "line/time_units.h"
#include "modes/common/terminal.h"
#include "modes/rds/rds_panel.h"
#include "modes/rds/rds_reader.h"
#include "rds/decoder.h"
#include "rds/hex.h"
#include "rds/text.h"

namespace modes {
namespace {

// A hex line longer than this is no group: the rest of it is passed over.
constexpr std::size_t kLongestLine = 1024;
// The live panel is drawn again at most this often, ms.
constexpr double kPanelMs = 200;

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

std::string checkSeconds(const QString& value) {
    bool ok = false;
    const double s = value.toDouble(&ok);
    if (ok && std::isfinite(s) && s > 0 && s <= 86400) return {};
    return "--seconds takes a time from 0 to 86400 s, not '" + value.toStdString() + "'";
}

// Lines of a file or of standard input, read in large blocks with the C library: a C++ stream
// on standard input would flush standard output before each of its reads (the two are tied),
// and a read error, as a directory gives, is told from the end of the input.
class LineSource {
  public:
    // "-": standard input.
    explicit LineSource(const std::string& path)
        : file_(path == "-" ? stdin : std::fopen(path.c_str(), "rb")), own_(path != "-") {
        if (file_ == nullptr) error_ = errno;
    }
    ~LineSource() {
        if (own_ && file_ != nullptr) std::fclose(file_);
    }
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // One line of at most kLongestLine characters (`tooLong` where there were more); false at
    // the end of the input or on an error (error()).
    bool next(std::string& line, bool& tooLong) {
        line.clear();
        tooLong = false;
        bool any = false;
        while (fill()) {
            any = true;
            const char* from = buffer_.data() + at_;
            const char* end = buffer_.data() + size_;
            const char* newline = static_cast<const char*>(std::memchr(from, '\n', end - from));
            const char* stop = newline != nullptr ? newline : end;
            const auto room = kLongestLine - std::min(kLongestLine, line.size());
            const auto length = static_cast<std::size_t>(stop - from);
            line.append(from, std::min(room, length));
            tooLong = tooLong || length > room;
            at_ += length;
            if (newline != nullptr) {
                ++at_;
                return true;
            }
        }
        return any && error_ == 0;
    }
    // What went wrong opening or reading, in the system's words; empty where nothing did.
    std::string error() const { return error_ != 0 ? std::strerror(error_) : std::string(); }

  private:
    bool fill() {
        if (at_ < size_) return true;
        if (file_ == nullptr || error_ != 0) return false;
        at_ = 0;
        size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        if (size_ == 0 && std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
        return size_ > 0;
    }

    std::FILE* file_;
    bool own_;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    std::size_t at_ = 0;
    std::size_t size_ = 0;
    int error_ = 0;
};

int runDecode(ModeContext& c) {
    const std::string path = c.options.value("rds-decode").toStdString();
    LineSource in(path);
    const auto unreadable = [&] {
        c.err << c.program << ": cannot read " << rds::printable(path) << ": " << in.error()
              << '\n';
        return kNoPort;
    };
    if (!in.error().empty()) return unreadable();
    rds::Decoder decoder(has(c, "rbds"));
    int number = 0;
    int malformed = 0;
    std::string line;
    bool tooLong = false;
    while (in.next(line, tooLong)) {
        ++number;
        rds::HexLine h =
            tooLong ? rds::HexLine{rds::HexLine::Kind::Malformed, {}, "a line too long for a group"}
                    : rds::parseHexLine(line);
        if (h.kind == rds::HexLine::Kind::Malformed) {
            ++malformed;
            c.err << c.program << ": line " << number << ": " << h.error << '\n';
            continue;
        }
        if (h.kind != rds::HexLine::Kind::Group) continue;
        const rds::JsonObject fields = decoder.decode(h.group);
        if (!fields.empty()) c.out << fields.text() << '\n';
        if (!c.out) return kDone;  // its reader went away (| head): it had what it wanted
    }
    c.out << std::flush;
    if (!in.error().empty()) return unreadable();
    return malformed > 0 ? kFailed : kDone;
}

// The panel on a terminal: drawn in place, the cursor left below it.
class Panel {
  public:
    explicit Panel(std::ostream& out) : out_(out) {}
    void draw(const rds::Station& st, const RdsReading& r) {
        const std::vector<std::string> lines = rdsPanel(st, r, terminalColumns());
        if (drawn_ > 0) out_ << "\033[" << drawn_ << 'A';
        for (const std::string& line : lines) out_ << "\r\033[K" << line << '\n';
        out_ << std::flush;
        drawn_ = static_cast<int>(lines.size());
    }

  private:
    std::ostream& out_;
    int drawn_ = 0;
};

int runRead(ModeContext& c) {
    const receiver::Channel channel =
        *receiver::parseChannel(c.options.value("rds").toStdString()).channel;
    const bool hex = has(c, "hex");
    if (hex && has(c, "json")) {
        c.err << c.program << ": --hex and --json: one at a time\n";
        return kNoPort;
    }
    const bool json = !hex && (has(c, "json") || !isTerminal(stdout));
    rds::Decoder decoder(has(c, "rbds"));
    RdsSetup setup;
    static_cast<BusSetup&>(setup) = busSetupOf(c);
    setup.channel = channel;
    if (const QString s = c.options.value("seconds"); !s.isEmpty()) setup.seconds = s.toDouble();
    bool readerGone = false;
    setup.stopRequested = [stop = setup.stopRequested, &readerGone] {
        return stop() || readerGone;
    };
    Panel panel(c.out);
    std::int64_t drawnNs = c.backend.nowNs() - line::nsOfMs(kPanelMs);
    setup.onGroup = [&](const receiver::RdsGroupRead& g, const RdsReading& sofar) {
        const rds::JsonObject fields = receiver::decodeRead(decoder, g);
        if (hex) {
            c.out << rds::hexLine(g.group) << '\n' << std::flush;
        } else if (json) {
            if (!fields.empty()) c.out << fields.text() << '\n' << std::flush;
        } else if (const std::int64_t now = c.backend.nowNs();
                   now - drawnNs >= line::nsOfMs(kPanelMs)) {
            panel.draw(decoder.station(), sofar);
            drawnNs = now;
        }
        readerGone = !c.out;
    };
    const RdsReading r = runRds(c.line, setup);
    if (readerGone) return kDone;
    if (!hex && !json && r.groups > 0) panel.draw(decoder.station(), r);
    if (r.groups > 0) c.err << c.program << ": " << rdsSummary(r) << '\n';
    return reportOutcome(c, r);
}

int runRdsMode(ModeContext& c) {
    return c.options.value("rds-decode").isEmpty() ? runRead(c) : runDecode(c);
}

// Decoding a file needs nothing of the toolkit; reading the chip, the port's hang-up watch.
Toolkit rdsToolkit(const Options& options) {
    return options.value("rds-decode").isEmpty() ? Toolkit::Core : Toolkit::None;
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
        .toolkit = rdsToolkit,
        .check = checkChannel,
        .run = runRdsMode,
        .own = {{.name = "rds-decode",
                 .valueName = "FILE",
                 .help = "No window, no port: decode RDS Spy hex lines (the bench's --hex, an "
                         "RDS Spy log) from FILE, or - for standard input, into JSON lines, one "
                         "a group. A malformed line is named on standard error and passed over. "
                         "Exit status 0 every line read, 1 a line was malformed, 2 no such file.",
                 .choosesMode = true},
                {.name = "json", .help = "With --rds: JSON lines on a terminal too."},
                {.name = "hex",
                 .help = "With --rds: RDS Spy hex lines, one a group, ---- for a block lost."},
                {.name = "rbds",
                 .help = "With --rds and --rds-decode: programme types by their North American "
                         "(RBDS) names."},
                {.name = "seconds",
                 .valueName = "N",
                 .help = "With --rds: read for N seconds, then stop (default: until Ctrl+C).",
                 .check = checkSeconds}}};
    return row;
}

}  // namespace modes
