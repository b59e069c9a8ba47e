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
#include "modes/common/result_file.h"
#include "modes/common/termination.h"
#include "modes/common/toolkit.h"

namespace app {
namespace {

// Says on standard error why a port did not open, beside whatever the mode shows of it.
class OpenReport final : public line::ForwardingLine {
  public:
    OpenReport(line::LineInterface& inner, std::string program, const modes::Backend& backend)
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
    const modes::Backend& backend_;
};

// The recorders that sit between the mode and the port, where the command line asks for them:
// the trace (--vcd), the frame log (--log), and a line on standard error for each port that
// does not open, where the mode does not say so itself.
class Recorders {
  public:
    // False, with the reason said, when a recording cannot be written.
    bool install(const std::string& program, const modes::ModeRow& row,
                 const modes::Options& options, const modes::Backend& backend) {
        line_ = &backend.line;
        if (!options.vcdPath.isEmpty()) {
            trace_ = std::make_unique<line::TraceLine>(*line_, options.vcdPath.toStdString(),
                                                       backend.nowNs);
            if (!trace_->ok()) {
                modes::cannotWrite(program, "trace", options.vcdPath,
                                   QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            line_ = trace_.get();
        }
        if (!options.logPath.isEmpty()) {
            const bool toStderr = options.logPath == QStringLiteral("-");
            if (!toStderr) {
                logFile_.open(options.logPath.toStdString());
                if (!logFile_) {
                    modes::cannotWrite(program, "frame log", options.logPath,
                                       QString::fromLocal8Bit(std::strerror(errno)));
                    return false;
                }
            }
            std::ostream& sink = toStderr ? std::cerr : logFile_;
            frames_ = std::make_unique<line::FrameLog>(*line_, backend.nowNs,
                                                       [&sink](const std::string& text) {
                                                           sink << text << '\n' << std::flush;
                                                       });
            line_ = frames_.get();
        }
        if (!row.saysOpenFailures) {
            report_ = std::make_unique<OpenReport>(*line_, program, backend);
            line_ = report_.get();
        }
        return true;
    }
    line::LineInterface& line() { return *line_; }
    void finish() {
        if (trace_) trace_->finish();
    }

  private:
    line::LineInterface* line_ = nullptr;
    std::unique_ptr<line::TraceLine> trace_;
    std::ofstream logFile_;
    std::unique_ptr<line::FrameLog> frames_;
    std::unique_ptr<OpenReport> report_;
};

}  // namespace

int runProgram(int& argc, char** argv, const std::string& program, const CommandLine& commandLine,
               const modes::Backend& backend) {
    const modes::ModeRow& row = *commandLine.mode;
    const modes::Options& options = commandLine.options;
    const modes::Toolkit toolkit = row.toolkit(options);
    if (toolkit == modes::Toolkit::Window && !modes::displayNamed()) {
        std::fprintf(stderr, "%s\n", modes::noDisplayNamedLine(program).c_str());
        return 1;
    }
    for (const std::string& note : backend.startNotes) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), note.c_str());
    }
    Recorders recorders;
    if (!recorders.install(program, row, options, backend)) return 1;
    modes::Termination::install();
    const auto app = modes::startToolkit(toolkit, argc, argv, program, backend.desktopId);
    modes::ModeContext context{
        program,   options,  recorders.line(), backend, &modes::Termination::requested,
        std::cout, std::cerr};
    const int status = row.run(context);
    recorders.finish();
    return status;
}

}  // namespace app
