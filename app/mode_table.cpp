#include "modes/common/mode.h"
#include "modes/compare/compare_mode.h"
#include "modes/list_ports/list_ports.h"
#include "modes/probe/probe_mode.h"
#include "modes/sweep/sweep_mode.h"
#include "modes/watch/watch_mode.h"
#include "modes/window/window_mode.h"

namespace app {
namespace {

std::string noValue(const QString&, Options&) {
    return {};
}

std::string sweepPlan(const QString& value, Options& options) {
    const ParsedSweep parsed = parseSweepPlan(value.toStdString());
    if (parsed.plan) options.sweep = *parsed.plan;
    return parsed.error;
}

std::string watchPlan(const QString& value, Options& options) {
    const ParsedWatch parsed = parseWatchPlan(value.toStdString());
    if (parsed.plan) options.watch = *parsed.plan;
    return parsed.error;
}

bool always(const Options&) {
    return true;
}
bool never(const Options&) {
    return false;
}
bool withChart(const Options& options) {
    return options.chart;
}

}  // namespace

const std::vector<ModeRow>& modeTable() {
    static const std::vector<ModeRow> table{
        {.mode = Mode::Window,
         .option = nullptr,
         .valueName = nullptr,
         .help = "",
         .needsDisplay = always,
         .saysOpenFailures = false,
         .positional = ModeRow::Positional::None,
         .companions = {},
         .parse = noValue,
         .run = runWindowMode},
        {.mode = Mode::Probe,
         .option = "probe",
         .valueName = nullptr,
         .help = "No window: check the board step by step (port, CTS read-back, reset, address, "
                 "chip identity, line timing) and say what is wrong. Probes COM2, else COM1, or "
                 "the port named after it. Exit status 0 all passed, 1 a check failed, 2 no port.",
         .needsDisplay = never,
         .saysOpenFailures = true,
         .positional = ModeRow::Positional::Port,
         .companions = {},
         .parse = noValue,
         .run = runProbeMode},
        {.mode = Mode::Sweep,
         .option = "sweep",
         .valueName = "BAND:FROM-TO:STEP",
         .help = "No window: start the receiver in BAND (FM or AM) and measure every channel "
                 "from FROM to TO, STEP apart (FM in 10 kHz units, AM in kHz): signal, SNR, "
                 "antenna capacitor and, in AM, capacitance and coil inductance. E.g. "
                 "AM:531-1602:9 or FM:8750-10800:10. Exit status 0 all channels tuned, 1 one "
                 "did not (or Ctrl+C), 2 bad arguments or no port.",
         .needsDisplay = never,
         .saysOpenFailures = false,
         .positional = ModeRow::Positional::None,
         .companions = {"csv", "png"},
         .parse = sweepPlan,
         .run = runSweepMode},
        {.mode = Mode::ListPorts,
         .option = "list-ports",
         .valueName = nullptr,
         .help = "No window: list the serial ports of this system with what is known of them "
                 "(device, stable /dev/serial/by-id name, description, maker, serial number, USB "
                 "vendor:product) and the COMn each is mapped to now.",
         .needsDisplay = never,
         .saysOpenFailures = false,
         .positional = ModeRow::Positional::None,
         .companions = {},
         .parse = noValue,
         .run = runListPortsMode},
        {.mode = Mode::Watch,
         .option = "watch",
         .valueName = "BAND:FREQ",
         .help = "No window: start the receiver in BAND, tune FREQ (FM in 10 kHz units, AM in "
                 "kHz) and read it again and again as fast as the bus allows, on one live line: "
                 "signal (with its peak), SNR, capacitor, capacitance and coil inductance, for "
                 "peaking a ferrite antenna. E.g. AM:1100. Ctrl+C ends it.",
         .needsDisplay = withChart,
         .saysOpenFailures = false,
         .positional = ModeRow::Positional::None,
         .companions = {"csv", "chart"},
         .parse = watchPlan,
         .run = runWatchMode},
        {.mode = Mode::Compare,
         .option = "compare",
         .valueName = nullptr,
         .help = "No window: draw the sweep tables named after it (written by --sweep --csv, "
                 "all of one band) into one picture, --png FILE: signal and, in AM, coil "
                 "inductance, each curve labelled with its file's name.",
         .needsDisplay = never,
         .saysOpenFailures = true,
         .positional = ModeRow::Positional::Files,
         .companions = {"png"},
         .parse = noValue,
         .run = runCompareMode},
    };
    return table;
}

const ModeRow& modeRow(Mode mode) {
    for (const ModeRow& row : modeTable()) {
        if (row.mode == mode) return row;
    }
    return modeTable().front();
}

}  // namespace app
