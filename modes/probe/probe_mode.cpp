/*
 * Turns --probe into a call of runProbe: the table row carries the help text and runProbeMode,
 * which fills a ProbeSetup from the mode context and returns the probe's exit status unchanged.
 */
#include "modes/probe/probe_mode.h"

#include "modes/probe/probe.h"

namespace modes {
namespace {

int runProbeMode(ModeContext& c) {
    ProbeSetup setup{c.options.port, c.backend.deviceOf, c.stopRequested, c.backend.adapterOf};
    // Kept for --bus-step auto, where what is learned of the port is kept at all.
    if (PortSettings* settings = c.backend.settings) {
        // Holds c by reference, so it may run only while c lives, as it does during runProbe.
        // Without settings, the default rememberStep stays and drops the step.
        setup.rememberStep = [settings, &c](int port, std::optional<line::BusPace> step) {
            if (c.backend.portKept(port)) settings->rememberProbedStep(port, step);
        };
    }
    return runProbe(c.line, setup, c.out);
}

}  // namespace

const ModeRow& probeMode() {
    static const ModeRow row{
        .option = "probe",
        .help =
            "No window: check the board step by step (port, CTS read-back, reset, address, "
            "chip identity, line timing) and say what is wrong. Probes COM2, else COM1, or "
            "the port named after it. Exit status 0 all passed, 1 a check failed, 2 no port.",
        .saysOpenFailures = true,
        .run = runProbeMode};
    return row;
}

}  // namespace modes
