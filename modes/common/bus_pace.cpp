/*
 * Chooses the step each port runs the bus at. PacedLine sits in front of another line: once that
 * line has opened a port, stepFor weighs the --bus-step choice against what the settings remember,
 * and the result is set on the inner line. The read-back measured for the port then shows whether
 * its calls are slower than that step. What was chosen is said once per port, whatever the number
 * of opens.
 */
#include "modes/common/bus_pace.h"

#include <cstdio>

#include "line/port_text.h"
#include "line/time_units.h"

namespace modes {

std::optional<BusStepChoice> parseBusStep(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("standard")) return BusStepChoice{};
    if (t == QStringLiteral("auto")) return BusStepChoice{BusStepChoice::Kind::Auto};
    bool number = false;
    const double ms = t.toDouble(&number);
    if (!number || !(ms >= line::kShortestStepMs) || ms > line::kStandardStepMs)
        return std::nullopt;
    return BusStepChoice{BusStepChoice::Kind::Ms, ms};
}

std::string checkBusStep(const QString& text) {
    if (parseBusStep(text)) return {};
    return "--bus-step takes a step from " + stepText(line::kShortestStepMs) + " to " +
           stepText(line::kStandardStepMs) +
           " (in ms), 'auto' (the step the port's last --probe recommended) or 'standard' (" +
           stepText(line::kStandardStepMs) + ", which holds on any board)";
}

PacedLine::PacedLine(line::LineInterface& inner, std::optional<BusStepChoice> given,
                     PortSettings* settings, Say say)
    : ForwardingLine(inner), given_(given), settings_(settings), say_(std::move(say)) {}

std::int16_t PacedLine::OPENCOM(const char* portText) {
    const std::int16_t opened = inner().OPENCOM(portText);
    port_ = portText ? line::portNumber(portText).value_or(0) : 0;
    // Only after a successful open: stepFor can write to the settings and speak, and a port that
    // did not open should cause neither.
    if (opened != 0) inner().setBusStepMs(stepFor(port_));
    return opened;
}

void PacedLine::setReadBack(const line::ReadBack& readBack) {
    inner().setReadBack(readBack);
    const double stepMs = busStepMs();
    const double callMs = line::msOfNs(readBack.lineCallNs);
    if (!readBack.measured || !line::fasterThanStandard(stepMs) || callMs <= stepMs) return;
    // Noted only once the calls have proved slower, so a port that was fast enough at one open can
    // still be told of at a later one. The set is apart from told_, or the line about the chosen
    // pace would silence this one.
    if (!toldCalls_.insert(port_).second) return;
    char text[200];
    std::snprintf(text, sizeof text,
                  "COM%d's line calls take %.3f ms, longer than the %s step: the calls set the "
                  "pace there (a USB adapter gains nothing from a shorter step)",
                  port_, callMs, stepText(stepMs).c_str());
    say_(text);
}

// The first text for a port wins; later ones are dropped even where they differ.
void PacedLine::sayOnce(int port, const std::string& text) {
    if (told_.insert(port).second) say_(text);
}

double PacedLine::stepFor(int port) {
    const std::string com = line::portName(port);
    if (!given_)
        return settings_ ? remembered(port, settings_->busStep(port)) : line::kStandardStepMs;
    switch (given_->kind) {
        case BusStepChoice::Kind::Standard:
            // Forgetting happens only where something is stored, so the next open finds the entry
            // empty and neither writes nor speaks.
            if (settings_ && !settings_->busStep(port).isEmpty()) {
                settings_->rememberBusStep(port, {});
                sayOnce(port, com + " back at the standard pace for later starts too");
            }
            return line::kStandardStepMs;
        case BusStepChoice::Kind::Ms:
            // A step given in ms is not stored: it holds for this run, and the remembered pace
            // stays as it was.
            sayOnce(port, com + " runs the bus at " + stepText(given_->ms) + " steps");
            return given_->ms;
        case BusStepChoice::Kind::Auto:
            // An entry that is missing or cannot be read counts as standard here, so "auto"
            // replaces it; one that already means auto is not written again.
            if (settings_ &&
                parseBusStep(settings_->busStep(port)).value_or(BusStepChoice{}).kind !=
                    BusStepChoice::Kind::Auto) {
                settings_->rememberBusStep(port, QStringLiteral("auto"));
            }
            return remembered(port, QStringLiteral("auto"));
    }
    return line::kStandardStepMs;
}

// settings_ may be null only when `pace` is empty or "auto": stepFor passes other text only when
// it came from the settings, so the branches that name the file can use the pointer.
double PacedLine::remembered(int port, const QString& pace) {
    const std::string com = line::portName(port);
    if (pace.isEmpty()) return line::kStandardStepMs;
    // What ports.ini says, as --bus-step would take it ("Auto" and " 0.05" written by hand too).
    const std::optional<BusStepChoice> own = parseBusStep(pace);
    if (!own) {
        sayOnce(port, com + "'s bus step '" + pace.toStdString() + "' in " +
                          settings_->fileName().toStdString() + " is none: the standard pace (" +
                          checkBusStep(pace) + ")");
        return line::kStandardStepMs;
    }
    if (own->kind == BusStepChoice::Kind::Standard) return line::kStandardStepMs;
    if (own->kind == BusStepChoice::Kind::Ms) {
        sayOnce(port, com + " runs the bus at " + stepText(own->ms) + " steps, as " +
                          settings_->fileName().toStdString() + " says");
        return own->ms;
    }
    // Without settings there is no probe to go by, which ends like a port never probed: at the
    // standard step.
    const std::optional<double> probed = settings_ ? settings_->probedStep(port) : std::nullopt;
    if (!probed) {
        sayOnce(port, com + " has not been probed: the standard " +
                          stepText(line::kStandardStepMs) + " steps (--probe " + com +
                          " finds the board's)");
        return line::kStandardStepMs;
    }
    sayOnce(port, com + " runs the bus at " + stepText(*probed) +
                      " steps, as its last probe recommended (--bus-step standard goes back)");
    return *probed;
}

}  // namespace modes
