/*
 * Runs one band sweep and spreads its results over a CSV table, an optional picture, and progress
 * and summary lines on standard error. The output paths are tried first, so an unwritable one ends
 * the run before the line is used. The sweep then reports back through the callbacks in its setup,
 * which share the table stream and the start time held here. The rows it returns feed the summary
 * and the picture at the end.
 */
#include "app/sweep_mode.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/sweep_chart.h"
#include "app/termination.h"

#if defined(__unix__)
#include <unistd.h>
#endif

namespace app {
namespace {

bool stderrIsTerminal() {
#if defined(__unix__)
    return ::isatty(STDERR_FILENO) != 0;
#else
    // Without a way to ask, the answer is no, which keeps the self-overwriting progress line out
    // of the output.
    return false;
#endif
}

}  // namespace

int runSweepMode(int& argc, char** argv, const std::string& program, const Options& options,
                 line::LineInterface& line, const Backend& backend) {
    const SweepBand band = options.sweep.band;
    // The picture needs the widget toolkit, not a display: it is drawn off screen.
    std::unique_ptr<QCoreApplication> app;
    if (options.pngPath.isEmpty()) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        // Qt picks its platform while the application object is constructed, so this has to be set
        // before the next line.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }
    Termination::install();

    // Where the results go is settled before anything is sent.
    const auto cannotWrite = [&program](const char* what, const QString& path) {
        std::fprintf(stderr, "%s: cannot write the %s to %s\n", program.c_str(), what,
                     qPrintable(path));
        return 1;
    };
    std::ofstream file;
    std::ostream* table = &std::cout;
    if (!options.csvPath.isEmpty()) {
        file.open(options.csvPath.toStdString());
        if (!file) return cannotWrite("table", options.csvPath);
        table = &file;
    }
    // Opening for writing creates or empties the file, and the temporary closes it again at once.
    // An empty file therefore stands at the path until the picture is saved or the file is
    // removed.
    if (!options.pngPath.isEmpty() && !QFile(options.pngPath).open(QIODevice::WriteOnly)) {
        return cannotWrite("picture", options.pngPath);
    }

    *table << csvHeader(band) << '\n' << std::flush;
    const bool progress = stderrIsTerminal();
    // Channels per second count from the first channel on, after the band's start-up.
    std::int64_t startNs = backend.nowNs();
    // Reads the clock at each call and takes `startNs` by reference, so the restart in
    // `onBandStarted` counts for later calls.
    const auto seconds = [&] { return static_cast<double>(backend.nowNs() - startNs) / 1e9; };
    SweepSetup setup;
    setup.nowNs = backend.nowNs;
    setup.onBandStarted = [&] { startNs = backend.nowNs(); };
    setup.stopRequested = &Termination::requested;
    setup.onRow = [&](const SweepRow& row, int done, int total) {
        *table << csvLine(band, row) << '\n'
               << std::flush;  // complete up to here, whatever follows
        if (progress) std::fprintf(stderr, "\r%s", progressLine(done, total, seconds()).c_str());
    };
    const SweepResult result = runSweep(line, options.sweep, setup);
    // The progress line is rewritten with a carriage return and never ended, so without this
    // newline the next message would run on from it.
    if (progress && !result.rows.empty()) std::fputc('\n', stderr);
    if (!result.message.empty())
        std::fprintf(stderr, "%s: %s\n", program.c_str(), result.message.c_str());
    if (result.status == 2) {
        // Removes the empty file that the trial opening left behind.
        if (!options.pngPath.isEmpty()) QFile::remove(options.pngPath);  // nothing to draw
        return 2;
    }

    int failed = 0;
    for (const SweepRow& row : result.rows) failed += row.result != SweepRow::Result::Ok ? 1 : 0;
    // The lower bound of 1e-9 keeps the rate from dividing by zero when no time has passed. With
    // 50 rows in 4 s it gives 12.50 a second.
    std::fprintf(stderr,
                 "%s: %zu channels in %.1f s after the start-up (%.2f a second), %d without a "
                 "completed tune\n",
                 program.c_str(), result.rows.size(), seconds(),
                 static_cast<double>(result.rows.size()) / std::max(seconds(), 1e-9), failed);
    if (!options.pngPath.isEmpty() &&
        !saveSweepChart(options.sweep, result.rows, options.pngPath)) {
        // A picture that fails here makes the status 1 whatever the sweep gave; the table has been
        // written by then.
        return cannotWrite("picture", options.pngPath);
    }
    return result.status;
}

}  // namespace app
