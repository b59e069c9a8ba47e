#include "modes/property/property_mode.h"

#include <ostream>

#include "modes/property/property_steps.h"

namespace modes {
namespace {

std::string checkGet(const QString& value) {
    return parseGetProperty(value.toStdString()).error;
}

std::string checkSet(const QString& value) {
    return parseSetProperty(value.toStdString()).error;
}

std::string checkBand(const QString& value) {
    if (parseBandName(value.toStdString())) return {};
    return "--band takes FM or AM, not '" + value.toStdString() + "'";
}

int runPropertyMode(ModeContext& c) {
    std::vector<PropertyStep> steps;
    for (const auto& [option, value] : c.options.given) {
        if (option == "get-property") steps.push_back(parseGetProperty(value.toStdString()));
        if (option == "set-property") steps.push_back(parseSetProperty(value.toStdString()));
    }
    PropertySetup setup;
    setup.port = c.options.port;
    if (const QString band = c.options.value("band"); !band.isEmpty()) {
        setup.band = *parseBandName(band.toStdString());
    }
    setup.stopRequested = c.stopRequested;
    const auto toErr = [&c](const std::string& text) {
        c.out << std::flush;
        c.err << c.program << ": " << text << '\n' << std::flush;
    };
    setup.notice = toErr;
    setup.onRefusal = toErr;
    setup.onLine = [&c](const std::string& text) { c.out << text << '\n' << std::flush; };
    const PropertyOutcome outcome = runPropertySteps(c.line, steps, setup);
    if (!outcome.message.empty()) toErr(outcome.message);
    return outcome.status;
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
        .toolkit = portWatch,
        .saysOpenFailures = false,
        .positional = ModeRow::Positional::Port,
        .companions = {},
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
