/*
 * Builds the chain of line objects a mode talks through. install() starts with the backend's port
 * and wraps each recorder that is wanted around the line so far, moving line_ outwards: the trace,
 * then the frame log, then the open report. A call from the mode therefore meets them in the
 * reverse order on its way to the port. install() must run before line(), whose pointer is null
 * until then.
 */
#include "modes/common/recorders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "line/forwarding_line.h"
#include "line/port_text.h"
#include "modes/common/result_file.h"

namespace modes {
namespace {

// Says on standard error why a port did not open, beside whatever the mode shows of it.
class OpenReport final : public line::ForwardingLine {
  public:
    OpenReport(line::LineInterface& inner, std::string program, const Backend& backend)
        : ForwardingLine(inner), program_(std::move(program)), backend_(backend) {}
    std::int16_t OPENCOM(const char* portText) override {
        const std::int16_t opened = inner().OPENCOM(portText);
        if (opened == 0) {
            // Port 0 stands for a text that is null or gives no port number; the message then
            // shows '?' as the device.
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

Recorders::Recorders() = default;
// Members are destroyed in reverse order of declaration: the report, the frame log, its file, then
// the trace. So a wrapper goes before the line it wraps, and logFile_ outlives the FrameLog that
// writes to it.
Recorders::~Recorders() = default;

bool Recorders::install(const std::string& program, const ModeRow& row, const Options& options,
                        const Backend& backend) {
    line_ = &backend.line;
    if (!options.vcdPath.isEmpty()) {
        trace_ =
            std::make_unique<trace::TraceLine>(*line_, options.vcdPath.toStdString(), backend.nowNs);
        if (!trace_->ok()) {
            cannotWrite(program, "trace", options.vcdPath,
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
                cannotWrite(program, "frame log", options.logPath,
                            QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
        }
        std::ostream& sink = toStderr ? std::cerr : logFile_;
        frames_ = std::make_unique<trace::FrameLog>(*line_, backend.nowNs,
                                                   [&sink](const std::string& text) {
                                                       // Flushed with each text, so that what was logged so
                                                       // far has left the program's buffer even if it ends
                                                       // abruptly.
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

void Recorders::finish() {
    if (trace_) trace_->finish();
}

}  // namespace modes
