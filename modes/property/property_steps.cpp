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

std::string valueText(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%04X (%d)", value, value);
    return text;
}

// Why the chip may have refused a property, where the bench can tell.
std::string refusalHint(int number, Band band) {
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

std::vector<int> frameOf(const PropertyStep& s) {
    const int hi = (s.number >> 8) & 0xFF;
    const int lo = s.number & 0xFF;
    if (s.kind == PropertyStep::Kind::Get) return {si::GET_PROPERTY, 0x00, hi, lo};
    return {si::SET_PROPERTY, 0x00, hi, lo, (s.value >> 8) & 0xFF, s.value & 0xFF};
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
    const auto v = n ? wordOf(text.substr(eq + 1), "value", step.error) : std::nullopt;
    if (n && v) {
        step.number = *n;
        step.value = *v;
    }
    return step;
}

std::optional<Band> parseBandName(const std::string& text) {
    std::string upper;
    for (const char c : text)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "FM") return Band::Fm;
    if (upper == "AM") return Band::Am;
    return std::nullopt;
}

PropertyOutcome runPropertySteps(line::LineInterface& line, const std::vector<PropertyStep>& steps,
                                 const PropertySetup& setup) {
    PropertyOutcome outcome;
    BusPort bus = openBusPort(line, setup.port);
    if (bus.refuses(outcome)) return outcome;
    bus.session.startBand(setup.band, setup.notice);
    for (const PropertyStep& step : steps) {
        if (setup.stopRequested()) return {1, "stopped"};
        const int replyBytes = step.kind == PropertyStep::Kind::Get ? si::kGetPropertyReply - 1 : 0;
        const receiver::CommandAnswer a =
            receiver::runCommand(bus.session.receiver(), frameOf(step), replyBytes);
        if (!line.isOpen()) {
            return {1, bus.wentAwayLine()};
        }
        if (!a.answered) return {1, "the chip does not answer (see --probe)"};
        if (!a.clearToSend) return {1, "the chip did not get clear to send within 1 s"};
        const std::string label = receiver::propertyLabel(step.number);
        if (a.refused()) {
            setup.onRefusal((step.kind == PropertyStep::Kind::Get ? "get " : "set ") + label +
                            ": the chip answered ERR: " + refusalHint(step.number, setup.band));
            outcome.status = 1;
            continue;
        }
        if (step.kind == PropertyStep::Kind::Set) {
            setup.onLine("set " + label + " = " + valueText(step.value));
        } else {
            setup.onLine(label + " = " + valueText(a.reply[2] * 256 + a.reply[3]));
        }
    }
    return outcome;
}

}  // namespace modes
