/*
 * Takes a parsed command line through to the exit status of the mode it names. The mode's row
 * first tells which toolkit is needed and later does the work, fed by one context that gathers the
 * options, backend, recorded line, stop test, output streams and pace callback. The display check,
 * recorders, signal handling and toolkit come before that run, in this order, and the recorders
 * are finished after it.
 */
#include "app/program.h"

#include <cstdio>
#include <iostream>

#if defined(__linux__)
#include "os/realtime_kit.h"
#endif
#include "modes/common/pace_choice.h"
#include "modes/common/recorders.h"
#include "modes/common/termination.h"
#include "modes/common/toolkit.h"

namespace app {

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
#if defined(__linux__)
    // Where the account has no real-time right of its own, RealtimeKit may grant it.
    static os::RealtimeKit realtimeKit;
    // The broker is handed over by address, so the object is static and stays valid after this
    // function returns.
    os::setPriorityBroker(&realtimeKit);
#endif
    modes::Recorders recorders;
    if (!recorders.install(program, row, options, backend)) return 1;
    modes::Termination::install();
    const auto app = modes::startToolkit(toolkit, argc, argv, program, backend.desktopId);
    std::optional<modes::BusStepChoice> given;
    if (!options.busStep.isEmpty()) given = modes::parseBusStep(options.busStep);
    modes::PaceChooser paces(given, backend.settings, [&program](const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
    });
    // The pace callback refers to the local `paces`, so the context is good only until this
    // function returns.
    modes::ModeContext context{
        program,
        options,
        recorders.line(),
        backend,
        &modes::Termination::requested,
        std::cout,
        std::cerr,
        [&paces](int port, const line::ReadBack& r) { return paces(port, r); }};
    const int status = row.run(context);
    recorders.finish();
    return status;
}

}  // namespace app
