#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "line/adapters.h"
#include "line/line_interface.h"
#include "modes/common/bus_port.h"
#include "modes/common/options.h"
#include "modes/common/port_settings.h"

namespace modes {

// What the two programs differ in: the line they run on, its clock, and what a port is.
struct Backend {
    line::LineInterface& line;
    std::function<std::int64_t()> nowNs;            // monotonic, ns: traces, logs and timings
    std::function<std::string(int port)> deviceOf;  // "/dev/ttyUSB0" for COM2, say
    // The kind of adapter COMn is on, where its driver tells (nullptr: not known).
    std::function<const line::AdapterProfile*(int port)> adapterOf;
    // The serial ports there are, one line each, with the COMn each is mapped to (--list-ports).
    std::function<std::vector<std::string>()> listPorts;
    std::string desktopId;  // the menu entry of the program's window
    // Said on standard error once the program is sure to run: the port mapping in use.
    std::vector<std::string> startNotes;
    // What is remembered of each port (the probe's step, the pace to run at); nullptr: nothing.
    PortSettings* settings = nullptr;
    // Whether what is learned of COMn is kept for later starts: not for a device --port gave
    // for this run alone.
    std::function<bool(int port)> portKept = [](int) { return true; };
};

// Everything a mode runs with: the line (with the trace recorder and the frame log in between
// where asked for), a stop flag fed by Ctrl+C, SIGTERM and SIGHUP, and the streams. The toolkit
// its row asks for is running.
struct ModeContext {
    std::string program;  // "i2c-bench", for messages
    const Options& options;
    line::LineInterface& line;
    const Backend& backend;
    std::function<bool()> stopRequested;
    std::ostream& out;  // results: standard output
    std::ostream& err;  // diagnostics: standard error
    // The pace each port runs at as it opens (--bus-step, ports.ini); none: the standard one.
    receiver::PaceOf paceOf = {};
};

// A mode on the bus as the command line set it up: the port named after the mode, the stop flag,
// and what a reset or a band start had to do otherwise said on standard error.
BusSetup busSetupOf(const ModeContext& c);
// How the run ended, its message on standard error: the exit status.
int reportOutcome(const ModeContext& c, const BusOutcome& outcome);

// What of the widget toolkit a mode needs, started for it before it runs.
enum class Toolkit {
    None,
    Core,       // an event loop (the serial port's hang-up watch)
    Offscreen,  // widgets drawn into pictures: no display needed
    Window,     // a window on the display (a display is needed)
};

// An option that belongs to one mode beyond the one that asks for it (--reply for --command).
struct ModeOption {
    const char* name;
    const char* valueName = nullptr;  // nullptr for a flag
    const char* help = "";
    // May be given several times: every value is kept, in the order given (Options::given).
    bool repeatable = false;
    // Asks for the mode by itself, as the row's own option does (--set-property).
    bool choosesMode = false;
    // Checks one value: empty, or one line saying what is wrong. nullptr: any value.
    std::string (*check)(const QString& value) = nullptr;
};

// An option value every value passes.
inline std::string noValue(const QString&) {
    return {};
}
// A mode on a port without a window: the serial port's hang-up watch needs an event loop.
inline Toolkit portWatch(const Options&) {
    return Toolkit::Core;
}
// A mode that needs nothing of the toolkit, and one that draws off screen (no display needed).
inline Toolkit noToolkit(const Options&) {
    return Toolkit::None;
}
inline Toolkit offscreenToolkit(const Options&) {
    return Toolkit::Offscreen;
}

// One row a mode: how it is asked for, what it needs, and what runs it. Mutual exclusion, the
// options that belong to one mode, the help text and the toolkit all follow from the table. What
// most modes leave as it is has its default here.
struct ModeRow {
    const char* option;               // the option that asks for it; nullptr for the window
    const char* valueName = nullptr;  // nullptr for a flag
    const char* help = "";
    Toolkit (*toolkit)(const Options& options) = portWatch;
    bool saysOpenFailures = false;  // its own output tells why a port did not open
    // What the arguments after the options are: [COMn], FILE..., or words the mode reads
    // (Options::words) with an optional COMn after them.
    enum class Positional { None, Port, Files, Words } positional = Positional::Port;
    std::vector<const char*> companions{};  // shared options that only this mode takes
    // Checks the option's value: empty, or one line saying what is wrong.
    std::string (*check)(const QString& value) = noValue;
    int (*run)(ModeContext& context) = nullptr;
    std::vector<ModeOption> own{};  // options of this mode alone
    bool repeats = false;           // its option may be given several times (Options::given)
    // Pairs of its own options that go one at a time (--hex and --json).
    std::vector<std::pair<const char*, const char*>> oneOf{};
    // It drives the bus (false: it never opens a port): the options of the bus (--vcd, --log,
    // --bus-step) go with it.
    bool onBus = true;
    // Positional::Words: what the words are, for the line that says they are missing
    // ("the messages to send"), and their check: empty, or one line saying what is wrong.
    const char* wordsAre = nullptr;
    std::string (*checkWords)(const QStringList& words) = nullptr;
};

// Row parts several modes share.
inline std::vector<std::string> wordsOf(const QStringList& words) {
    std::vector<std::string> out;
    for (const QString& w : words) out.push_back(w.toStdString());
    return out;
}

}  // namespace modes
