#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace modes {

// --port COMn=DEVICE: the port and the device to use for it ("default": the platform's own).
struct PortAssignment {
    int port = 0;
    QString device;
};

// What the command line asked for, beyond which mode: the options several modes share, and the
// value of each option that a mode or the program reads for itself.
struct Options {
    std::optional<int> port;  // COMn named after the mode (--probe COM3)
    QString vcdPath;          // --vcd: trace of the lines
    QString logPath;          // --log: one line per frame; "-" is standard error
    QString busStep;       // --bus-step: a step in ms, "auto" or "standard"; empty: as remembered
    QString csvPath;       // --csv: the sweep's table or the watch's log; empty: none
    QString pngPath;       // --png: the sweep's or the comparison's picture
    bool chart = false;    // --chart: the watch in a live window
    bool rdsLine = false;  // --rds-line: the window reads RDS from the start
    bool rbds = false;     // --rbds: programme types by their North American names
    QStringList files;     // FILE... (--compare's tables)
    QStringList words;     // the mode's words (--transfer's messages, --command's bytes)
    std::vector<PortAssignment> portAssignments;  // --port (real port only)
    // The mode's own value by its option's name ("sweep" -> "AM:531-1602:9", checked by the
    // mode's row), and the program's own options ("board-fault" -> "no-chip").
    std::map<std::string, QString> values;
    // The mode's option and its own options as they were given, in order, repeats included
    // ({"set-property", "0x4000=48"}, {"get-property", "0x4000"}).
    std::vector<std::pair<std::string, QString>> given;

    QString value(const std::string& name) const {
        const auto it = values.find(name);
        return it == values.end() ? QString() : it->second;
    }
};

// An option several modes share (--csv, --png, --chart, --vcd, --log), and the field of Options
// it is read into: its value's, or a flag's.
struct SharedOption {
    const char* name;
    const char* valueName;  // nullptr for a flag
    const char* help;
    QString Options::*value = nullptr;
    bool Options::*flag = nullptr;
    // Checks a value: empty, or one line saying what is wrong. nullptr: any value.
    std::string (*check)(const QString& value) = nullptr;
    // It is about the bus: it goes with the window and the modes that drive the bus only.
    bool bus = false;
};
const std::vector<SharedOption>& sharedOptions();

}  // namespace modes
