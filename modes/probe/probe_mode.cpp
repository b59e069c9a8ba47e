#include "modes/probe/probe_mode.h"

#include <QCoreApplication>

#include "modes/probe/probe.h"

namespace app {

int runProbeMode(ModeContext& c) {
    QCoreApplication app(c.argc, c.argv);  // the serial port's event handling needs one
    const ProbeSetup setup{c.options.probePort, c.backend.deviceOf, c.stopRequested,
                           c.backend.adapterOf};
    return runProbe(c.line, setup, c.out);
}

}  // namespace app
