/*
 * Describes the property options as one table row and runs them as a single batch. The check
 * functions test each value by parsing it and handing back the error text, empty when the value is
 * good. runPropertyMode parses the same texts again into steps, adds the band and the output
 * callbacks, and passes everything to runPropertySteps, whose outcome reportOutcome turns into the
 * exit status.
 */
#include "modes/property/property_mode.h"

#include <ostream>

#include "modes/property/property_steps.h"
#include "receiver/channel_text.h"

namespace modes {
namespace {

std::string checkGet(const QString& value) {
    return parseGetProperty(value.toStdString()).error;
}

std::string checkSet(const QString& value) {
    return parseSetProperty(value.toStdString()).error;
}

std::string checkBand(const QString& value) {
    std::string unused;
    if (receiver::bandNamed(value.toStdString(), unused)) return {};
    return "--band takes FM or AM, not '" + value.toStdString() + "'";
}

int runPropertyMode(ModeContext& c) {
    std::vector<PropertyStep> steps;
    // Gets and sets go into one list as they are met in `given`, so a get placed after a set of
    // the same property reads it back.
    for (const auto& [option, value] : c.options.given) {
        if (option == "get-property") steps.push_back(parseGetProperty(value.toStdString()));
        if (option == "set-property") steps.push_back(parseSetProperty(value.toStdString()));
    }
    PropertySetup setup;
    // Assigns only the BusSetup part; band and the two callbacks keep their defaults until set
    // below. It must come before onRefusal copies `notice`.
    static_cast<BusSetup&>(setup) = busSetupOf(c);
    if (const QString band = c.options.value("band"); !band.isEmpty()) {
        std::string unused;
        // The dereference needs a name that bandNamed knows, which is the test checkBand makes.
        // With no --band the default AM stays.
        setup.band = *receiver::bandNamed(band.toStdString(), unused);
    }
    setup.onRefusal = setup.notice;
    setup.onLine = [&c](const std::string& text) { c.out << text << '\n' << std::flush; };
    return reportOutcome(c, runPropertySteps(c.line, steps, setup));
}

}  // namespace

const ModeRow& propertyMode() {
    static const ModeRow row{
        .option = "get-property",
        .valueName = "P",
        .help =
            "No window: start the receiver in the band of --band, then read property P with "
            "GET_PROPERTY and print it in hex and decimal with its name where the bench knows "
            "it (0x4000 RX_VOLUME = 0x003F (63)). P decimal or 0x hex. --get-property and "
            "--set-property may be given several times and run in the order given, after the "
            "one start (a power-up brings the chip's defaults back). Exit status 0 all taken, "
            "1 the chip refused one (ERR) or did not answer, 2 bad numbers or no port.",
        .check = checkGet,
        .run = runPropertyMode,
        .own = {{.name = "set-property",
                 .valueName = "P=V",
                 .help = "Like --get-property: write V to property P with SET_PROPERTY, e.g. "
                         "0x4000=0x0030 (the volume to 48).",
                 .repeatable = true,
                 .choosesMode = true,
                 .check = checkSet},
                {.name = "band",
                 .valueName = "FM|AM",
                 .help = "With --get-property and --set-property: the band to start the "
                         "receiver in first (default AM).",
                 .check = checkBand}},
        .repeats = true};
    return row;
}

}  // namespace modes
