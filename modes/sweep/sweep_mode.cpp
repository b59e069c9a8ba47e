#include "modes/sweep/sweep_mode.h"

#include <QString>
#include <algorithm>
#include <cstdio>

#include "os/time_units.h"
#include "modes/common/result_file.h"
#include "modes/common/terminal.h"
#include "modes/sweep/coil_advice.h"
#include "modes/sweep/sweep.h"
#include "modes/sweep/sweep_chart.h"

namespace modes {
namespace {

// Where a sweep's results go, settled before anything is sent: the table, and the picture
// where one is asked for.
struct Results {
    ResultFile table;
    ResultFile picture;
    bool tableFailed = false;  // a write failed or the reader went away: the sweep stops
};

// The rows as they come: each into the table at once, and the progress line on a terminal.
SweepSetup setupFor(ModeContext& c, Band band, Results& results, std::int64_t& startNs) {
    const bool progress = isTerminal(stderr);
    // Rows and the progress line share one screen when both go to the terminal.
    const bool sharedScreen = progress && c.options.csvPath.isEmpty() && isTerminal(stdout);
    SweepSetup setup;
    static_cast<BusSetup&>(setup) = busSetupOf(c);
    // Channels per second count from the first channel on, after the band's start-up.
    setup.onBandStarted = [&c, &startNs] { startNs = c.backend.nowNs(); };
    // A table that cannot be written (a full disk, a reader that went away) stops the sweep at
    // the next channel, as Ctrl+C does.
    setup.stopRequested = [stop = setup.stopRequested, &results] {
        return stop() || results.tableFailed;
    };
    setup.onRow = [&c, &results, &startNs, band, progress, sharedScreen](const SweepRow& row,
                                                                         int done, int total) {
        if (sharedScreen) std::fputs("\r\033[K", stderr);
        if (!results.tableFailed) {
            // Complete up to here, whatever follows; from the first row on it is worth keeping.
            results.tableFailed =
                !results.table.write(csvLine(band, row) + '\n') || !results.table.keep();
        }
        if (progress) {
            const double seconds = os::secondsOfNs(c.backend.nowNs() - startNs);
            std::fprintf(stderr, "\r%s",
                         progressLine(done, total, seconds, terminalColumns()).c_str());
            std::fflush(stderr);
        }
    };
    return setup;
}

int rowsStatus(const std::vector<SweepRow>& rows) {
    for (const SweepRow& row : rows) {
        if (row.result != SweepRow::Result::Ok && row.result != SweepRow::Result::EndStop) return 1;
    }
    return 0;
}

// The sweep's summary on standard error, and for AM the coil advice: gives it (for the
// picture's title).
QString summarize(const std::string& program, const SweepPlan& plan, const SweepResult& result,
                  double seconds) {
    int failed = 0;
    for (const SweepRow& row : result.rows) {
        failed += row.result != SweepRow::Result::Ok && row.result != SweepRow::Result::EndStop;
    }
    std::fprintf(stderr,
                 "%s: %zu channels in %.1f s after the start-up (%.2f a second), %d without a "
                 "completed tune\n",
                 program.c_str(), result.rows.size(), seconds,
                 static_cast<double>(result.rows.size()) / std::max(seconds, 1e-9), failed);
    // Advice comes from measured channels alone (end stops tell that the coil does not tune).
    if (plan.band != Band::Am || failed == static_cast<int>(result.rows.size())) return {};
    const std::string advice = adviceLine(plan, adviseCoil(plan, result.rows));
    std::fprintf(stderr, "%s: %s\n", program.c_str(), advice.c_str());
    return QString::fromStdString(advice).replace(QStringLiteral("uH"), QStringLiteral("µH"));
}

int runSweepMode(ModeContext& c) {
    const Options& options = c.options;
    const SweepPlan plan = *parseSweepPlan(options.value("sweep").toStdString()).plan;
    Results results;
    if (options.csvPath.isEmpty() ? !results.table.openStandardOutput()
                                  : !results.table.open(options.csvPath)) {
        return cannotWrite(c.program, "table", results.table);
    }
    if (!options.pngPath.isEmpty() && !results.picture.open(options.pngPath)) {
        return cannotWrite(c.program, "picture", results.picture);
    }
    results.tableFailed = !results.table.write(csvHeader(plan.band) + '\n');
    std::int64_t startNs = c.backend.nowNs();
    const SweepResult result = runSweep(c.line, plan, setupFor(c, plan.band, results, startNs));
    if (isTerminal(stderr) && !result.rows.empty()) std::fputc('\n', stderr);
    if (!results.table.close()) results.tableFailed = true;
    // A reader that went away (| head) has what it wanted: the sweep ends quietly, with the
    // status of the channels measured, as command-line tools do.
    if (results.table.readerGone()) return rowsStatus(result.rows);
    if (results.tableFailed) {
        cannotWrite(c.program, "table", results.table);
    } else if (!result.message.empty()) {
        std::fprintf(stderr, "%s: %s\n", c.program.c_str(), result.message.c_str());
    }
    if (result.rows.empty()) return result.status;
    const double seconds = os::secondsOfNs(c.backend.nowNs() - startNs);
    const QString note = summarize(c.program, plan, result, seconds);
    if (results.picture.isOpen()) {
        const QByteArray png = sweepChartPng(plan, result.rows, note);
        if (png.isEmpty() || !results.picture.write(png) || !results.picture.keep() ||
            !results.picture.close()) {
            return cannotWrite(c.program, "picture", results.picture);
        }
    }
    return results.tableFailed ? 1 : result.status;
}

// The picture needs the widget toolkit, not a display: it is drawn off screen.
Toolkit sweepToolkit(const Options& options) {
    return options.pngPath.isEmpty() ? Toolkit::Core : Toolkit::Offscreen;
}

std::string checkSweepPlan(const QString& value) {
    return parseSweepPlan(value.toStdString()).error;
}

}  // namespace

const ModeRow& sweepMode() {
    static const ModeRow row{
        .option = "sweep",
        .valueName = "BAND:FROM-TO:STEP",
        .help =
            "No window: start the receiver in BAND (FM or AM) and measure every channel "
            "from FROM to TO, STEP apart (FM in MHz with a decimal point or in 10 kHz units, "
            "AM in kHz): signal, SNR, antenna capacitor and, in AM, capacitance and coil "
            "inductance. E.g. AM:531-1602:9, FM:87.5-108:0.1 or FM:8750-10800:10. Exit "
            "status 0 all channels tuned, 1 one "
            "did not (or Ctrl+C), 2 bad arguments or no port.",
        .toolkit = sweepToolkit,
        .companions = {"csv", "png"},
        .check = checkSweepPlan,
        .run = runSweepMode};
    return row;
}

}  // namespace modes
