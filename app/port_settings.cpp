/*
 * Keeps the COMn mappings in an INI file through QSettings and builds the port map from them.
 * resolvePorts lays the remembered devices over the defaults, then applies the assignments in
 * order and records each in the settings as it goes. QSettings may write such changes out later;
 * sync does it at once and is where a failure to store shows, so it belongs after resolvePorts.
 */
#include "app/port_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "line/port_list.h"
#include "line/port_text.h"

namespace app {
namespace {

// Port 2 gives "ports/COM2". Reading, storing and forgetting share this key, so a change to it
// loses sight of mappings stored before.
QString key(int port) {
    return QStringLiteral("ports/COM%1").arg(port);
}

}  // namespace

PortSettings::PortSettings()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("si4735-bench"),
                                            QStringLiteral("ports"))) {}

// Works on the file named instead of the user's own settings.
PortSettings::PortSettings(const QString& file)
    : settings_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

// Defined where QSettings is a complete type, which std::unique_ptr needs to delete it.
PortSettings::~PortSettings() = default;

QString PortSettings::remembered(int port) const {
    // A missing key gives an empty string, which resolvePorts takes as no mapping.
    return settings_->value(key(port)).toString();
}

void PortSettings::remember(int port, const QString& device) {
    settings_->setValue(key(port), device);
}

void PortSettings::forget(int port) {
    settings_->remove(key(port));
}

bool PortSettings::sync(QString& error) {
    settings_->sync();
    // The status is read after the sync so that it covers the write; `error` is left alone on
    // success.
    if (settings_->status() == QSettings::NoError) return true;
    error = QStringLiteral("cannot store the port settings in ") + settings_->fileName();
    return false;
}

PortMapping resolvePorts(const std::vector<modes::PortAssignment>& assignments,
                         PortSettings& settings, const QString& byIdDir) {
    PortMapping m;
    for (int port = 1; port <= 4; ++port) {
        const QString device = settings.remembered(port);
        if (device.isEmpty()) continue;
        m.map[static_cast<std::size_t>(port - 1)] = device;
        m.origin[static_cast<std::size_t>(port - 1)] = QStringLiteral("remembered");
    }
    const auto defaults = line::SerialLine::defaultPortMap();
    for (const modes::PortAssignment& a : assignments) {
        const int port = a.port;
        const auto i = static_cast<std::size_t>(port - 1);
        const QString& given = a.device;
        const std::string com = "COM" + std::to_string(port);
        if (given == QStringLiteral("default")) {
            settings.forget(port);
            m.map[i] = defaults[i];
            // An empty origin stands for the default device, and describePorts then prints no
            // brackets.
            m.origin[i].clear();
            m.notes.push_back("forgot " + com + "'s mapping: back to " + defaults[i].toStdString());
            continue;
        }
        // This name, not the one given, is both stored and used now, so later starts open the same
        // device name as this one.
        const QString stable = line::stableDeviceName(given, byIdDir);
        settings.remember(port, stable);
        m.map[i] = stable;
        m.origin[i] = QStringLiteral("given");
        std::string note = "remembered " + com + " = " + stable.toStdString();
        if (stable != given) note += " (the stable name of " + given.toStdString() + ")";
        m.notes.push_back(note + " for later starts; " + com + "=default forgets it");
    }
    return m;
}

std::string describePorts(const PortMapping& m) {
    std::string text = "ports:";
    for (std::size_t i = 0; i < m.map.size(); ++i) {
        text += (i == 0 ? " COM" : ", COM") + std::to_string(i + 1) + " " + m.map[i].toStdString();
        if (!m.origin[i].isEmpty()) text += " (" + m.origin[i].toStdString() + ")";
    }
    return text;
}

}  // namespace app
