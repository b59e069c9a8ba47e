#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "trace/frame_log.h"
#include "line/line_interface.h"
#include "trace/trace_line.h"
#include "modes/common/mode.h"

namespace modes {

// The recorders that sit between a mode and the port, where the command line asks for them:
// the trace (--vcd), the frame log (--log), and a line on standard error for each port that
// does not open, where the mode does not say so itself. Every mode runs through them.
class Recorders {
  public:
    Recorders();
    ~Recorders();
    Recorders(const Recorders&) = delete;
    Recorders& operator=(const Recorders&) = delete;

    // False, with the reason said, when a recording cannot be written.
    bool install(const std::string& program, const ModeRow& row, const Options& options,
                 const Backend& backend);
    // The line the mode is to use: the port with the recorders in between.
    line::LineInterface& line() { return *line_; }
    // Ends the trace (its last time stamp).
    void finish();

  private:
    line::LineInterface* line_ = nullptr;
    std::unique_ptr<trace::TraceLine> trace_;
    std::ofstream logFile_;
    std::unique_ptr<trace::FrameLog> frames_;
    std::unique_ptr<line::LineInterface> report_;
};

}  // namespace modes
