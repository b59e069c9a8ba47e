#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "line/forwarding_line.h"
#include "modes/common/bus_text.h"
#include "modes/common/port_memory.h"

namespace modes {

// --bus-step's value: the standard step, the one the last probe of the port recommended, or a
// step of its own in ms.
struct BusStepChoice {
    enum class Kind { Standard, Auto, Ms } kind = Kind::Standard;
    double ms = line::kStandardStepMs;
};
// nullopt where the text is none of "standard", "auto" or a step from 0.001 to 0.2 ms.
std::optional<BusStepChoice> parseBusStep(const QString& text);
// Empty, or one line saying what --bus-step takes.
std::string checkBusStep(const QString& text);

// Sets the bus step of each port as it opens: the one --bus-step gave, else the pace remembered
// for the port (ports.ini), else the standard one. "auto" takes the step the port's last probe
// recommended and is remembered for later starts (the menu entry's window gets it too);
// "standard" forgets it. Says once per port what it chose where that is not the standard pace,
// and where the port's line calls (measured at the open) outlast the step: there the calls
// set the pace, and a shorter step gains nothing.
class PacedLine final : public line::ForwardingLine {
  public:
    using Say = std::function<void(const std::string& line)>;
    PacedLine(line::LineInterface& inner, std::optional<BusStepChoice> given,
              PortSettings* settings, Say say);

    std::int16_t OPENCOM(const char* portText) override;
    void setReadBack(const line::ReadBack& readBack) override;

  private:
    double stepFor(int port);
    double remembered(int port, const QString& pace);
    void sayOnce(int port, const std::string& text);

    std::optional<BusStepChoice> given_;
    PortSettings* settings_;
    Say say_;
    int port_ = 0;
    std::set<int> told_;
    std::set<int> toldCalls_;
};

}  // namespace modes
