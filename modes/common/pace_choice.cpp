/*
 * Turns the text of a bus step into a pace and picks the pace a port runs at. The call operator
 * asks chosen(), which follows the command line's choice if there is one and otherwise goes to
 * written() for the text kept in the settings; both hand 'auto' on to probed(), which reads the
 * last probe's result. Where no usable step is found, the default BusPace stands for the standard
 * one.
 */
#include "modes/common/pace_choice.h"

#include <cstdio>

#include "line/port_text.h"
#include "os/time_units.h"

namespace modes {

std::optional<BusStepChoice> parseBusStep(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("standard")) return BusStepChoice{};
    if (t == QStringLiteral("auto")) return BusStepChoice{BusStepChoice::Kind::Auto, {}};
    bool number = false;
    const double ms = t.toDouble(&number);
    const std::optional<line::BusPace> pace = line::BusPace::ofStep(ms);
    if (!number || !pace) return std::nullopt;
    return BusStepChoice{BusStepChoice::Kind::Step, *pace};
}

std::string checkBusStep(const QString& text) {
    if (parseBusStep(text)) return {};
    return "--bus-step takes a step from " + stepText(line::kShortestStepMs) + " to " +
           stepText(line::kStandardStepMs) +
           " (in ms), 'auto' (the step the port's last --probe recommended) or 'standard' (" +
           stepText(line::kStandardStepMs) + ", which holds on any board)";
}

// `settings` is not owned and may be null: then nothing is remembered and no probe result is
// found. `say` is called without a test, so it must hold a function.
PaceChooser::PaceChooser(std::optional<BusStepChoice> given, PortSettings* settings, Say say)
    : given_(given), settings_(settings), say_(std::move(say)) {}

line::BusPace PaceChooser::operator()(int port, const line::ReadBack& readBack) {
    const line::BusPace pace = chosen(port);
    const double callMs = os::msOfNs(readBack.lineCallNs);
    // With a step of 0.05 ms, measured line calls of 0.3 ms go on to the message, while calls of
    // 0.02 ms return here. The pace returned is the same either way.
    if (!readBack.measured || readBack.wholeTransactions || !pace.fasterThanStandard() ||
        callMs <= pace.stepMs()) {
        return pace;
    }
    // A set apart from told_, so that this message can still follow the one about the chosen pace
    // of the same port.
    if (!toldCalls_.insert(port).second) return pace;
    char text[200];
    std::snprintf(text, sizeof text,
                  "COM%d's line calls take %.3f ms, longer than the %s step: the calls set the "
                  "pace there, and a shorter step gains nothing on this port",
                  port, callMs, stepText(pace.stepMs()).c_str());
    say_(text);
    return pace;
}

// told_ holds the port, not the text: the first message for a port silences all later ones that
// come through here, whatever they say.
void PaceChooser::sayOnce(int port, const std::string& text) {
    if (told_.insert(port).second) say_(text);
}

line::BusPace PaceChooser::chosen(int port) {
    const std::string com = line::portName(port);
    if (!given_) return settings_ ? written(port) : line::BusPace{};
    switch (given_->kind) {
        case BusStepChoice::Kind::Standard:
            if (settings_ && !settings_->paceText(port).isEmpty()) {
                settings_->rememberPaceText(port, {});
                sayOnce(port, com + " back at the standard pace for later starts too");
            }
            return {};
        case BusStepChoice::Kind::Step:
            sayOnce(port, com + " runs the bus at " + stepText(given_->pace.stepMs()) + " steps");
            return given_->pace;
        case BusStepChoice::Kind::Auto:
            // An empty or unreadable text counts as Standard through value_or() and is replaced by
            // 'auto'; a handwritten 'Auto' parses as Auto and is left as it stands.
            if (settings_ &&
                parseBusStep(settings_->paceText(port)).value_or(BusStepChoice{}).kind !=
                    BusStepChoice::Kind::Auto) {
                settings_->rememberPaceText(port, QStringLiteral("auto"));
            }
            return probed(port);
    }
    return {};
}

// chosen() comes here only when settings_ is set, so it is used without a test.
line::BusPace PaceChooser::written(int port) {
    const std::string com = line::portName(port);
    const QString text = settings_->paceText(port);
    if (text.isEmpty()) return {};
    // As --bus-step would take it ("Auto" and " 0.05" written by hand too).
    const std::optional<BusStepChoice> own = parseBusStep(text);
    if (!own) {
        sayOnce(port, com + "'s bus step '" + text.toStdString() + "' in " +
                          settings_->fileName().toStdString() + " is none: the standard pace (" +
                          checkBusStep(text) + ")");
        return {};
    }
    switch (own->kind) {
        case BusStepChoice::Kind::Standard:
            return {};
        case BusStepChoice::Kind::Step:
            sayOnce(port, com + " runs the bus at " + stepText(own->pace.stepMs()) + " steps, as " +
                              settings_->fileName().toStdString() + " says");
            return own->pace;
        case BusStepChoice::Kind::Auto:
            return probed(port);
    }
    return {};
}

line::BusPace PaceChooser::probed(int port) {
    const std::string com = line::portName(port);
    // Without settings the default ProbedStep stands in, and the port is treated as not probed.
    const ProbedStep p = settings_ ? settings_->probedStep(port) : ProbedStep{};
    switch (p.kind) {
        case ProbedStep::Kind::NotProbed:
            sayOnce(port, com + " has not been probed: the standard " +
                              stepText(line::kStandardStepMs) + " steps (--probe " + com +
                              " finds the board's)");
            return {};
        case ProbedStep::Kind::NoneHeld:
            sayOnce(port, com + "'s last probe found no step that holds: the standard " +
                              stepText(line::kStandardStepMs) + " steps (--probe " + com +
                              " says why)");
            return {};
        case ProbedStep::Kind::Recommended:
            sayOnce(port, com + " runs the bus at " + stepText(p.pace.stepMs()) +
                              " steps, as its last probe recommended (--bus-step standard goes "
                              "back)");
            return p.pace;
    }
    return {};
}

}  // namespace modes
