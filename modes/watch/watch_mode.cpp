#include "modes/watch/watch_mode.h"

#include <QTimer>
#include <cstdio>
#include <memory>
#include <ostream>

#include "modes/common/result_file.h"
#include "modes/window/window_mode.h"
#include "modes/common/terminal.h"
#include "modes/common/termination.h"
#include "modes/watch/watch.h"
#include "modes/watch/watch_chart.h"

namespace app {

int runWatchMode(ModeContext& c) {
    const Options& o = c.options;
    std::unique_ptr<QCoreApplication> app;
    if (o.chart) {
        app = startWindowToolkit(c.argc, c.argv, c.program, c.backend.desktopId);
    } else {
        app = std::make_unique<QCoreApplication>(c.argc, c.argv);
    }

    ResultFile log;
    if (!o.csvPath.isEmpty() &&
        (!log.open(o.csvPath) || !log.write(watchCsvHeader(o.watch.band) + '\n'))) {
        std::fprintf(stderr, "%s: cannot write the readings to %s: %s\n", c.program.c_str(),
                     qPrintable(log.name()), qPrintable(log.error()));
        return 1;
    }

    Watch watch(c.line, o.watch, c.backend.nowNs, [&c](const std::string& text) {
        c.err << c.program << ": " << text << '\n' << std::flush;
    });
    int status = watch.start();
    if (status != 0) {
        std::fprintf(stderr, "%s: %s\n", c.program.c_str(), watch.message().c_str());
        watch.finish();
        return status;
    }
    const bool terminal = isTerminal(stdout);
    bool logFailed = false;
    int readings = 0;
    WatchReading last;
    // One reading: the live line, the log, and what ends the watch.
    const auto read = [&]() -> bool {
        if (c.stopRequested() || logFailed) return false;
        if (!watch.next(last)) {
            status = 1;
            return false;
        }
        ++readings;
        const std::string line = watchLine(o.watch, last, terminal ? terminalColumns() : 200);
        if (terminal) {
            c.out << "\r\033[K" << line << std::flush;
        } else {
            c.out << line << '\n' << std::flush;
        }
        if (log.isOpen() && (!log.write(watchCsvLine(o.watch.band, last) + '\n') || !log.keep())) {
            logFailed = true;
        }
        return true;
    };

    if (o.chart) {
        WatchChart chart(o.watch);
        Termination::closeWindowOnSignal(chart);
        QTimer tick;
        tick.setInterval(0);  // as fast as the bus allows; the window draws between readings
        QObject::connect(&tick, &QTimer::timeout, &chart, [&] {
            if (read()) {
                chart.add(last);
            } else {
                tick.stop();
                chart.close();
            }
        });
        chart.show();
        tick.start();
        QApplication::exec();
    } else {
        while (read()) {
        }
    }
    if (terminal && readings > 0) c.out << '\n' << std::flush;
    watch.finish();
    if (!log.close()) logFailed = true;
    if (logFailed) {
        std::fprintf(stderr, "%s: cannot write the readings to %s: %s\n", c.program.c_str(),
                     qPrintable(log.name()), qPrintable(log.error()));
        status = 1;
    }
    if (!watch.message().empty() && status != 0 && !logFailed) {
        std::fprintf(stderr, "%s: %s\n", c.program.c_str(), watch.message().c_str());
    }
    const double seconds = static_cast<double>(last.sinceStartNs) / 1e9;
    std::fprintf(stderr, "%s: %d readings in %.1f s (%.1f a second), peak %d dBuV\n",
                 c.program.c_str(), readings, seconds, seconds > 0 ? readings / seconds : 0.0,
                 last.peakRssi);
    return status;
}

}  // namespace app
