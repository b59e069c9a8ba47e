#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

#include "modes/rds/rds_mode.h"
#include "rds/decoder.h"
#include "rds/hex.h"
#include "rds/text.h"

namespace modes {
namespace {

// A hex line longer than this is no group: the rest of it is passed over.
constexpr std::size_t kLongestLine = 1024;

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
    rds::Decoder decoder(c.options.rbds);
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

}  // namespace

const ModeRow& rdsDecodeMode() {
    static const ModeRow row{
        .option = "rds-decode",
        .valueName = "FILE",
        .help =
            "No window, no port: decode RDS Spy hex lines (the bench's --rds --hex, an RDS "
            "Spy log) from FILE, or - for standard input, into JSON lines, one a group. A "
            "malformed line is named on standard error and passed over. Exit status 0 every "
            "line read, 1 a line was malformed, 2 no such file or it cannot be read.",
        .toolkit = noToolkit,
        .positional = ModeRow::Positional::None,
        .companions = {"rbds"},
        .run = runDecode,
        .onBus = false};
    return row;
}

}  // namespace modes
