/*
 * Parses property steps from text and runs them against the chip over one bus session. Parsing
 * never throws a bad number back as a value: the step keeps its zeros and carries the reason in
 * `error`. runPropertySteps does not look at that field, so callers have to sort out bad steps
 * first. During a run, a refusal by the chip is noted and the loop goes on, while a stop request,
 * a lost port or a missing answer returns at once.
 */
#include "modes/property/property_steps.h"

#include <cctype>
#include <cstdio>

#include "modes/common/bus_port.h"
#include "modes/common/bus_text.h"
#include "receiver/chip_command.h"
#include "receiver/commands.h"
#include "receiver/properties.h"

namespace modes {
namespace {

namespace si = receiver::si4735;

constexpr long kMaxWord = 0xFFFF;

// A property number or value: 0..0xFFFF, else what is wrong with it.
std::optional<int> wordOf(const std::string& text, const char* what, std::string& error) {
    const auto n = parseBusNumber(text);
    if (!n) {
        error = std::string("the ") + what + " '" + text + "' is not a number (decimal or 0x hex)";
        return std::nullopt;
    }
    if (*n > kMaxWord) {
        error = std::string("the ") + what + " " + text + " is out of range (0x0000 to 0xFFFF)";
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

// Gives four hex digits and the decimal, so 48 becomes "0x0030 (48)"; the longest word, "0xFFFF
// (65535)", fits the buffer easily.
std::string valueText(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%04X (%d)", value, value);
    return text;
}

// Why the chip may have refused a property, where the bench can tell.
std::string refusalHint(int number, Band band) {
    // The unknown case comes first because the scope tests read `info`. A property whose scope
    // fits the band, or is neither Fm nor Am, ends at the last line.
    const auto info = receiver::propertyInfo(number);
    if (!info) return "the bench does not know this property; the chip has none of that number";
    if (info->scope == receiver::PropertyScope::Fm && band != Band::Fm) {
        return "it is an FM property: give --band FM";
    }
    if (info->scope == receiver::PropertyScope::Am && band != Band::Am) {
        return "it is an AM property: give --band AM";
    }
    return "a value the chip does not take";
}

}  // namespace

PropertyStep parseGetProperty(const std::string& text) {
    PropertyStep step;
    if (const auto n = wordOf(text, "property", step.error)) step.number = *n;
    return step;
}

PropertyStep parseSetProperty(const std::string& text) {
    PropertyStep step;
    step.kind = PropertyStep::Kind::Set;
    const auto eq = text.find('=');
    if (eq == std::string::npos) {
        step.error = "--set-property takes P=V, e.g. 0x4000=0x0030, not '" + text + "'";
        return step;
    }
    const auto n = wordOf(text.substr(0, eq), "property", step.error);
    // Parsed only when the number was good, so the error about the number is not overwritten. The
    // split is at the first '=': "0x4000=0x0030" gives 16384 and 48, while "1=2=3" leaves "2=3" as
    // the value text.
    const auto v = n ? wordOf(text.substr(eq + 1), "value", step.error) : std::nullopt;
    if (n && v) {
        step.number = *n;
        step.value = *v;
    }
    return step;
}

PropertyOutcome runPropertySteps(line::LineInterface& line, const std::vector<PropertyStep>& steps,
                                 const PropertySetup& setup) {
    PropertyOutcome outcome;
    BusPort bus = openBusPort(line, setup);
    if (bus.refuses(outcome)) return outcome;
    if (std::string fault = bus.session.startBand(setup.band, setup.notice); !fault.empty()) {
        return {kFailed, std::move(fault)};
    }
    for (const PropertyStep& step : steps) {
        if (setup.stopRequested()) return {kFailed, "stopped"};
        receiver::Receiver& rx = bus.session.receiver();
        const receiver::CommandAnswer a = step.kind == PropertyStep::Kind::Get
                                              ? receiver::getProperty(rx, step.number)
                                              : receiver::setProperty(rx, step.number, step.value);
        // Asked before the answer is judged, so that a port that went away is reported as that and
        // not as a silent chip.
        if (bus.wentAway(outcome)) return outcome;
        if (!a.answered) return {kFailed, "the chip does not answer (see --probe)"};
        if (!a.clearToSend) {
            return {kFailed, "the chip did not get clear to send within " +
                                 secondsText(receiver::si4735::kClearToSendBoundMs)};
        }
        const std::string label = receiver::propertyLabel(step.number);
        if (a.refused()) {
            setup.onRefusal((step.kind == PropertyStep::Kind::Get ? "get " : "set ") + label +
                            ": the chip answered ERR: " + refusalHint(step.number, setup.band));
            // Later successes do not reset the status, so one refusal makes the whole run kFailed;
            // the message is left alone because onRefusal has already told the reason.
            outcome.status = kFailed;
            continue;
        }
        // A set prints the value that was asked for, without reading it back; a get prints the
        // value taken from the chip's answer.
        if (step.kind == PropertyStep::Kind::Set) {
            setup.onLine("set " + label + " = " + valueText(step.value));
        } else {
            setup.onLine(label + " = " + valueText(receiver::propertyValue(a)));
        }
    }
    return outcome;
}

}  // namespace modes
