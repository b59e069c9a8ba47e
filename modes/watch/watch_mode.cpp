#include "modes/watch/watch_mode.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <ostream>

#include "os/time_units.h"
#include "modes/common/result_file.h"
#include "modes/common/terminal.h"
#include "modes/common/termination.h"
#include "modes/watch/watch.h"
#include "modes/watch/watch_chart.h"

namespace modes {
namespace {

// A running watch: each reading on the live line and in the log, and what ends it.
class Session {
  public:
    Session(ModeContext& c, Watch& watch, const WatchPlan& plan, ResultFile& log)
        : c_(c), watch_(watch), plan_(plan), log_(log), terminal_(isTerminal(stdout)) {}

    // One reading; false once the watch is to end (a stop, a failed log, a device gone).
    bool read() {
        if (c_.stopRequested() || logFailed_) return false;
        if (!watch_.next(last_)) {
            status_ = 1;
            return false;
        }
        ++readings_;
        const std::string line = watchLine(plan_, last_, terminal_ ? terminalColumns() : 200);
        if (terminal_) {
            c_.out << "\r\033[K" << line << std::flush;
        } else {
            c_.out << line << '\n' << std::flush;
        }
        if (!c_.out) {
            readerGone_ = true;  // its reader went away (| head): the watch ends quietly
            return false;
        }
        if (log_.isOpen() &&
            (!log_.write(watchCsvLine(plan_.band, last_) + '\n') || !log_.keep())) {
            // A log nobody reads any more (a FIFO whose reader ended) ends the watch quietly.
            readerGone_ = log_.readerGone();
            logFailed_ = !readerGone_;
            return !readerGone_;
        }
        return true;
    }
    // The watch in the chart's window, read as fast as the bus allows between two draws.
    void inChart() {
        WatchChart chart(plan_);
        Termination::closeWindowOnSignal(chart);
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, &chart, [&] {
            if (read()) {
                chart.add(last_);
            } else {
                tick.stop();
                chart.close();
            }
        });
        chart.show();
        tick.start();
        QApplication::exec();
    }
    // How it ended, said on standard error: gives the exit status.
    int finish() {
        if (terminal_ && readings_ > 0) c_.out << '\n' << std::flush;
        watch_.finish();
        if (readerGone_) return status_;
        if (!log_.close()) logFailed_ = true;
        if (logFailed_) status_ = cannotWrite(c_.program, "readings", log_);
        if (!watch_.message().empty() && status_ != 0 && !logFailed_) {
            std::fprintf(stderr, "%s: %s\n", c_.program.c_str(), watch_.message().c_str());
        }
        const double seconds = os::secondsOfNs(last_.sinceStartNs);
        std::fprintf(stderr, "%s: %d readings in %.1f s (%.1f a second), peak %d dBuV\n",
                     c_.program.c_str(), readings_, seconds,
                     seconds > 0 ? readings_ / seconds : 0.0, last_.peakRssi);
        return status_;
    }

  private:
    ModeContext& c_;
    Watch& watch_;
    const WatchPlan& plan_;
    ResultFile& log_;
    const bool terminal_;
    bool logFailed_ = false;
    bool readerGone_ = false;
    int status_ = 0;
    int readings_ = 0;
    WatchReading last_;
};

int runWatchMode(ModeContext& c) {
    const Options& o = c.options;
    const WatchPlan plan = *parseWatchPlan(o.value("watch").toStdString()).plan;
    ResultFile log;
    if (!o.csvPath.isEmpty() &&
        (!log.open(o.csvPath) || !log.write(watchCsvHeader(plan.band) + '\n'))) {
        return cannotWrite(c.program, "readings", log);
    }
    Watch watch(c.line, plan, c.backend.nowNs, busSetupOf(c));
    if (const int status = watch.start(); status != 0) {
        std::fprintf(stderr, "%s: %s\n", c.program.c_str(), watch.message().c_str());
        watch.finish();
        return status;
    }
    Session session(c, watch, plan, log);
    if (o.chart) {
        session.inChart();
    } else {
        while (session.read()) {
        }
    }
    return session.finish();
}

// The chart is a window; the live line needs the serial port's event loop only.
Toolkit watchToolkit(const Options& options) {
    return options.chart ? Toolkit::Window : Toolkit::Core;
}

std::string checkWatchPlan(const QString& value) {
    return parseWatchPlan(value.toStdString()).error;
}

}  // namespace

const ModeRow& watchMode() {
    static const ModeRow row{
        .option = "watch",
        .valueName = "BAND:FREQ",
        .help =
            "No window: start the receiver in BAND, tune FREQ (FM in MHz with a decimal "
            "point or in 10 kHz units, AM in kHz) and read it again and again as fast as the "
            "bus allows, on one live line: signal (with its peak), SNR, capacitor, capacitance "
            "and coil inductance, for peaking a ferrite antenna. E.g. AM:1100 or FM:98.4. "
            "Ctrl+C ends it.",
        .toolkit = watchToolkit,
        .companions = {"csv", "chart"},
        .check = checkWatchPlan,
        .run = runWatchMode};
    return row;
}

}  // namespace modes
