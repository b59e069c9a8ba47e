/*
 * Carries a mode's context over to the bus code and its outcome back to the streams.
 */
#include "modes/common/mode.h"

#include <ostream>

namespace modes {

BusSetup busSetupOf(const ModeContext& c) {
    BusSetup setup;
    setup.port = c.options.port;
    setup.paceOf = c.paceOf;
    setup.stopRequested = c.stopRequested;
    // Holds the context by reference, so the setup must not outlive it.
    setup.notice = [&c](const std::string& text) {
        c.out << std::flush;
        c.err << c.program << ": " << text << '\n' << std::flush;
    };
    return setup;
}

int reportOutcome(const ModeContext& c, const BusOutcome& outcome) {
    c.out << std::flush;
    return reportOutcome(c.err, c.program, outcome);
}

}  // namespace modes
