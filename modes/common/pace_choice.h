#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "line/bus_pace.h"
#include "line/line_interface.h"
#include "modes/common/bus_text.h"
#include "modes/common/port_settings.h"

namespace modes {

// --bus-step's value: the standard step, the one the last probe of the port recommended, or a
// step of its own.
struct BusStepChoice {
    enum class Kind { Standard, Auto, Step } kind = Kind::Standard;
    line::BusPace pace;  // Step: its pace
};
// nullopt where the text is none of "standard", "auto" or a step from 0.001 to 0.2 ms.
std::optional<BusStepChoice> parseBusStep(const QString& text);
// Empty, or one line saying what --bus-step takes.
std::string checkBusStep(const QString& text);

// Chooses each port's pace as it opens: the step --bus-step gave, else the pace remembered for
// the port (ports.ini), else the standard one. "auto" takes the step the port's last probe
// recommended and is remembered for later starts (the menu entry's window gets it too);
// "standard" forgets it. Says once per port what it chose where that is not the standard pace,
// and where the port's line calls (measured at the open) outlast a faster step: there the calls
// set the pace, and a shorter step gains nothing.
class PaceChooser {
  public:
    using Say = std::function<void(const std::string& line)>;
    PaceChooser(std::optional<BusStepChoice> given, PortSettings* settings, Say say);

    line::BusPace operator()(int port, const line::ReadBack& readBack);

  private:
    line::BusPace chosen(int port);
    // The pace ports.ini gives the port, as --bus-step would take its text.
    line::BusPace written(int port);
    line::BusPace probed(int port);
    void sayOnce(int port, const std::string& text);

    std::optional<BusStepChoice> given_;
    PortSettings* settings_;
    Say say_;
    std::set<int> told_;
    std::set<int> toldCalls_;
};

}  // namespace modes
