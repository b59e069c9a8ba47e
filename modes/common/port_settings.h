#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "line/bus_pace.h"

class QSettings;

namespace modes {

// What the last probe of a port found of its pace.
struct ProbedStep {
    enum class Kind {
        NotProbed,    // none ran (or what is kept is no step a probe gives, 0.001 to 0.2 ms)
        NoneHeld,     // not even the standard step held
        Recommended,  // `pace`: the step it recommended
    } kind = Kind::NotProbed;
    line::BusPace pace;
};

// What the bench remembers of each port for later starts and the menu entries, kept per user
// with Qt's settings (on Linux ~/.config/si4735-bench/ports.ini, or below $XDG_CONFIG_HOME):
// the device a --port mapping gave, the bus step its last probe recommended, and the pace it
// is to run at ("auto": the probe's step; a step in ms written by hand); and beside them whether
// the window reads RDS. The simulated board
// keeps its own file (sim-board.ini), apart from the real ports.
class PortSettings {
  public:
    enum class Store { Ports, SimulatedBoard };
    explicit PortSettings(Store store = Store::Ports);  // the user's own
    explicit PortSettings(const QString& file);         // a file of its own (tests)
    ~PortSettings();

    QString device(int port) const;  // empty: none
    void rememberDevice(int port, const QString& device);
    void forgetDevice(int port);

    // What the last probe of COMn found: the step it recommended, or that none held.
    ProbedStep probedStep(int port) const;
    void rememberProbedStep(int port, std::optional<line::BusPace> recommended);
    // The pace COMn runs at unless the command line says, as written: "auto", a step in ms, or
    // empty (the standard one). PaceChooser reads it as --bus-step does.
    QString paceText(int port) const;
    void rememberPaceText(int port, const QString& pace);  // empty forgets it

    // Whether the window reads RDS: the "RDS" box as the user last left it.
    bool rdsLine() const;
    void rememberRdsLine(bool on);

    // False, with the reason, when what was remembered or forgotten could not be stored.
    bool sync(QString& error);
    // The file they are kept in.
    QString fileName() const;

  private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace modes
