#include "app/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

#include "line/forwarding_line.h"
#include "line/frame_log.h"
#include "line/port_text.h"
#include "line/trace_line.h"
#include "modes/common/termination.h"
#include "modes/window/window_mode.h"

namespace app {
namespace {

// Says on standard error why a port did not open, beside whatever the mode shows of it.
class OpenReport final : public line::ForwardingLine {
  public:
    OpenReport(line::LineInterface& inner, std::string program, const Backend& backend)
        : ForwardingLine(inner), program_(std::move(program)), backend_(backend) {}
    std::int16_t OPENCOM(const char* portText) override {
        const std::int16_t opened = inner().OPENCOM(portText);
        if (opened == 0) {
            const int port = portText ? line::portNumber(portText).value_or(0) : 0;
            const std::string why = inner().openFailure();
            std::fprintf(stderr, "%s: COM%d (%s) did not open%s%s\n", program_.c_str(), port,
                         port ? backend_.deviceOf(port).c_str() : "?", why.empty() ? "" : ": ",
                         why.c_str());
        }
        return opened;
    }

  private:
    std::string program_;
    const Backend& backend_;
};

}  // namespace

int runProgram(int& argc, char** argv, const std::string& program, const Options& options,
               const Backend& backend) {
    const ModeRow& row = modeRow(options.mode);
    if (row.needsDisplay(options) && !displayNamed()) {
        std::fprintf(stderr, "%s\n", noDisplayNamedLine(program).c_str());
        return 1;
    }
    for (const std::string& note : backend.startNotes) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), note.c_str());
    }
    line::LineInterface* line = &backend.line;

    std::unique_ptr<line::TraceLine> trace;
    if (!options.vcdPath.isEmpty()) {
        trace =
            std::make_unique<line::TraceLine>(*line, options.vcdPath.toStdString(), backend.nowNs);
        if (!trace->ok()) {
            std::fprintf(stderr, "%s: cannot write the trace to %s: %s\n", program.c_str(),
                         qPrintable(options.vcdPath), std::strerror(errno));
            return 1;
        }
        line = trace.get();
    }

    std::ofstream logFile;
    std::unique_ptr<line::FrameLog> frames;
    if (!options.logPath.isEmpty()) {
        const bool toStderr = options.logPath == QStringLiteral("-");
        if (!toStderr) {
            logFile.open(options.logPath.toStdString());
            if (!logFile) {
                std::fprintf(stderr, "%s: cannot write the frame log to %s: %s\n", program.c_str(),
                             qPrintable(options.logPath), std::strerror(errno));
                return 1;
            }
        }
        std::ostream& sink = toStderr ? std::cerr : logFile;
        frames = std::make_unique<line::FrameLog>(*line, backend.nowNs,
                                                  [&sink](const std::string& text) {
                                                      sink << text << '\n' << std::flush;
                                                  });
        line = frames.get();
    }

    std::unique_ptr<OpenReport> report;
    if (!row.saysOpenFailures) {
        report = std::make_unique<OpenReport>(*line, program, backend);
        line = report.get();
    }

    Termination::install();
    ModeContext context{
        argc,      argv,     program, options, *line, backend, &Termination::requested,
        std::cout, std::cerr};
    const int status = row.run(context);
    if (trace) trace->finish();
    return status;
}

}  // namespace app
