/*
 * Gathers the rows that the modes define into the one table that the command-line code walks. A
 * mode takes part in parsing and help only if its row is listed here.
 */
#include "app/mode_table.h"

#include "modes/command/command_mode.h"
#include "modes/compare/compare_mode.h"
#include "modes/list_ports/list_ports_mode.h"
#include "modes/probe/probe_mode.h"
#include "modes/property/property_mode.h"
#include "modes/rds/rds_mode.h"
#include "modes/scan/scan_mode.h"
#include "modes/sweep/sweep_mode.h"
#include "modes/transfer/transfer_mode.h"
#include "modes/watch/watch_mode.h"
#include "modes/window/window_mode.h"
#include "modes/xdr/xdr_mode.h"

namespace app {

// The window has to stay first, since chooseMode falls back on the front row. The order is also
// that of the options in the help. The table is built on the first call and then kept, so callers
// may hold its pointers.
const std::vector<const modes::ModeRow*>& modeTable() {
    static const std::vector<const modes::ModeRow*> table{
        &modes::windowMode(),    &modes::probeMode(),    &modes::sweepMode(),
        &modes::listPortsMode(), &modes::watchMode(),    &modes::compareMode(),
        &modes::scanMode(),      &modes::transferMode(), &modes::commandMode(),
        &modes::propertyMode(),  &modes::rdsMode(),      &modes::rdsDecodeMode(),
        &modes::xdrServerMode(),
    };
    return table;
}

}  // namespace app
