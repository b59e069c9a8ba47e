#include "app/program.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/probe.h"
#include "app/run_window.h"
#include "app/sweep_mode.h"
#include "app/termination.h"
#include "line/trace_line.h"

namespace app {

int runProgram(int& argc, char** argv, const std::string& program, const Options& options,
               Backend& backend) {
    std::unique_ptr<line::TraceLine> trace;
    if (!options.vcdPath.isEmpty()) {
        trace = std::make_unique<line::TraceLine>(backend.line, options.vcdPath.toStdString(),
                                                  backend.nowNs);
        if (!trace->ok()) {
            std::fprintf(stderr, "%s: cannot write the trace to %s\n", program.c_str(),
                         qPrintable(options.vcdPath));
            return 1;
        }
    }
    line::LineInterface& line = trace ? *trace : backend.line;

    int status = 0;
    switch (options.mode) {
        case Mode::Window:
            status = runWindow(argc, argv, program, line);
            break;
        case Mode::Probe: {
            QCoreApplication app(argc, argv);  // the serial port's event handling needs one
            Termination::install();
            ProbeSetup setup{options.probePort, backend.deviceOf, backend.nowNs,
                             &Termination::requested};
            status = runProbe(line, setup, std::cout);
            break;
        }
        case Mode::Sweep:
            status = runSweepMode(argc, argv, program, options, line, backend);
            break;
    }
    if (trace) trace->finish();
    return status;
}

}  // namespace app
