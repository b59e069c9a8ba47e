#include "modes/sweep/sweep_mode.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "modes/common/result_file.h"
#include "modes/sweep/sweep_chart.h"
#include "modes/common/terminal.h"

namespace app {

int runSweepMode(ModeContext& c) {
    const Options& options = c.options;
    const SweepBand band = options.sweep.band;
    const std::string& program = c.program;
    // The picture needs the widget toolkit, not a display: it is drawn off screen.
    std::unique_ptr<QCoreApplication> app;
    if (options.pngPath.isEmpty()) {
        app = std::make_unique<QCoreApplication>(c.argc, c.argv);
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(c.argc, c.argv);
    }

    // Where the results go is settled before anything is sent.
    const auto cannotWrite = [&program](const char* what, const ResultFile& file) {
        std::fprintf(stderr, "%s: cannot write the %s to %s: %s\n", program.c_str(), what,
                     qPrintable(file.name()), qPrintable(file.error()));
        return 1;
    };
    ResultFile table;
    if (options.csvPath.isEmpty() ? !table.openStandardOutput() : !table.open(options.csvPath)) {
        return cannotWrite("table", table);
    }
    ResultFile picture;
    if (!options.pngPath.isEmpty() && !picture.open(options.pngPath)) {
        return cannotWrite("picture", picture);
    }

    // A table that cannot be written (a full disk, a reader that went away) stops the sweep at
    // the next channel, as Ctrl+C does.
    bool tableFailed = !table.write(csvHeader(band) + '\n');
    const bool progress = isTerminal(stderr);
    // Rows and the progress line share one screen when both go to the terminal.
    const bool sharedScreen = progress && options.csvPath.isEmpty() && isTerminal(stdout);
    std::int64_t startNs = c.backend.nowNs();
    const auto seconds = [&] { return static_cast<double>(c.backend.nowNs() - startNs) / 1e9; };
    SweepSetup setup;
    setup.nowNs = c.backend.nowNs;
    setup.notice = [&](const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
    };
    // Channels per second count from the first channel on, after the band's start-up.
    setup.onBandStarted = [&] { startNs = c.backend.nowNs(); };
    setup.stopRequested = [&] { return c.stopRequested() || tableFailed; };
    setup.onRow = [&](const SweepRow& row, int done, int total) {
        if (sharedScreen) std::fputs("\r\033[K", stderr);
        if (!tableFailed) {
            // Complete up to here, whatever follows; from the first row on it is worth keeping.
            tableFailed = !table.write(csvLine(band, row) + '\n') || !table.keep();
        }
        if (progress) {
            std::fprintf(stderr, "\r%s",
                         progressLine(done, total, seconds(), terminalColumns()).c_str());
            std::fflush(stderr);
        }
    };
    const SweepResult result = runSweep(c.line, options.sweep, setup);
    if (progress && !result.rows.empty()) std::fputc('\n', stderr);
    if (!table.close()) tableFailed = true;
    if (tableFailed) {
        cannotWrite("table", table);
    } else if (!result.message.empty()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), result.message.c_str());
    }
    if (result.status == 2) return 2;

    if (result.rows.empty()) return result.status;
    int failed = 0;
    for (const SweepRow& row : result.rows) {
        failed += row.result != SweepRow::Result::Ok && row.result != SweepRow::Result::EndStop;
    }
    std::fprintf(stderr,
                 "%s: %zu channels in %.1f s after the start-up (%.2f a second), %d without a "
                 "completed tune\n",
                 program.c_str(), result.rows.size(), seconds(),
                 static_cast<double>(result.rows.size()) / std::max(seconds(), 1e-9), failed);
    QString note;
    if (band == SweepBand::Am && !result.rows.empty()) {
        const std::string advice =
            adviceLine(options.sweep, adviseCoil(options.sweep, result.rows));
        std::fprintf(stderr, "%s: %s\n", program.c_str(), advice.c_str());
        note = QString::fromStdString(advice).replace(QStringLiteral("uH"), QStringLiteral("µH"));
    }
    if (picture.isOpen() && !result.rows.empty()) {
        const QByteArray png = sweepChartPng(options.sweep, result.rows, note);
        if (png.isEmpty() || !picture.write(png) || !picture.keep() || !picture.close()) {
            return cannotWrite("picture", picture);
        }
    }
    return tableFailed ? 1 : result.status;
}

}  // namespace app
