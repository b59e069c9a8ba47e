/*
 * Keeps the table of the options that several modes share. A row ties an option's name and help
 * text to the field of Options it fills through a pointer to member, so code that walks the table
 * can store a value or set a flag without a branch for each option. A row may also carry a
 * function that checks the value, and a mark that the option is about the bus.
 */
#include "modes/common/options.h"

#include "modes/common/pace_choice.h"

namespace modes {

const std::vector<SharedOption>& sharedOptions() {
    // Rows are filled by position, in the order of SharedOption's fields: a flag passes nullptr
    // for `valueName` and `value` to get to `flag`. Fields left off at the end keep their
    // defaults, so vcd and log write out nullptr for `flag` and `check` to reach `bus`.
    static const std::vector<SharedOption> options{
        {"csv", "file",
         "With --sweep: write the table to <file> instead of standard output; with --watch: log "
         "every reading with its time. An earlier file of that name is replaced only once there "
         "is a row to keep.",
         &Options::csvPath},
        {"png", "file",
         "With --sweep: draw signal, SNR and, in AM, the coil inductance over frequency into "
         "<file>; with --compare: the picture of the tables.",
         &Options::pngPath},
        {"chart", nullptr,
         "With --watch: show signal, SNR and coil inductance of the last minute in a live window "
         "(needs a display).",
         nullptr, &Options::chart},
        {"rds-line", nullptr,
         "The window: tick its \"RDS\" box from the start, so that it reads the station's name "
         "and RadioText while idle in FM (the box as the user last left it is remembered; "
         "unticked, the window sends only the frames of the buttons and sliders).",
         nullptr, &Options::rdsLine},
        {"vcd", "file",
         "Record SCL, SDA, RST and the CTS reads of the session to <file> (value change dump; "
         "PulseView and sigrok-cli decode it).",
         &Options::vcdPath, nullptr, nullptr, true},
        {"log", "file",
         "Write each I2C frame of the session as one line to <file> (- for standard error): "
         "time, write or read, each byte with the ACK (A) or NAK (N) that followed it.",
         &Options::logPath, nullptr, nullptr, true},
        {"bus-step", "ms",
         "The wait after each line change on the bus, in ms (the acknowledge pause follows in "
         "proportion): 'standard' for the usual 0.2 ms, which holds on any board; 'auto' for the "
         "step the port's last --probe recommended, remembered for later starts; or a step of "
         "0.001 to 0.2 ms for this run. Unless given, a port runs at the pace remembered for it.",
         &Options::busStep, nullptr, &checkBusStep, true},
        {"rbds", nullptr,
         "With --rds and --rds-decode: programme types by their North American (RBDS) names.",
         nullptr, &Options::rbds},
    };
    return options;
}

}  // namespace modes
