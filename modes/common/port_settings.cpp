/*
 * Reads and writes what is remembered for each port, and the window's RDS flag, as keys of one INI
 * file through QSettings. Kept values may have been edited by hand, so the probe and pace texts
 * are trimmed on reading, and probedStep() checks its step again before handing it out.
 * PaceChooser builds its choice on these two.
 */
#include "modes/common/port_settings.h"

#include <QSettings>

namespace modes {
namespace {

QString key(const char* group, int port) {
    return QStringLiteral("%1/COM%2").arg(QLatin1String(group)).arg(port);
}

}  // namespace

PortSettings::PortSettings(Store store)
    : settings_(std::make_unique<QSettings>(
          QSettings::IniFormat, QSettings::UserScope, QStringLiteral("si4735-bench"),
          store == Store::Ports ? QStringLiteral("ports") : QStringLiteral("sim-board"))) {}

PortSettings::PortSettings(const QString& file)
    : settings_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

// Defined here, where QSettings is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
PortSettings::~PortSettings() = default;

QString PortSettings::device(int port) const {
    return settings_->value(key("ports", port)).toString();
}

void PortSettings::rememberDevice(int port, const QString& device) {
    settings_->setValue(key("ports", port), device);
}

void PortSettings::forgetDevice(int port) {
    settings_->remove(key("ports", port));
}

// One key gives three outcomes: 'none' is NoneHeld, a step that BusPace accepts, such as 0.05, is
// Recommended, and a missing key or any other text is NotProbed.
ProbedStep PortSettings::probedStep(int port) const {
    const QString kept = settings_->value(key("probedStep", port)).toString().trimmed();
    if (kept == QStringLiteral("none")) return {ProbedStep::Kind::NoneHeld, {}};
    bool number = false;
    const double ms = kept.toDouble(&number);
    // A probe recommends a step the bus can take; anything else was written by hand.
    const std::optional<line::BusPace> pace = line::BusPace::ofStep(ms);
    if (!number || !pace) return {};
    return {ProbedStep::Kind::Recommended, *pace};
}

void PortSettings::rememberProbedStep(int port, std::optional<line::BusPace> recommended) {
    // Both branches are wrapped in QVariant, since a double and a QString share no type for the
    // conditional. The word 'none' must match the one probedStep() looks for.
    settings_->setValue(key("probedStep", port), recommended ? QVariant(recommended->stepMs())
                                                             : QVariant(QStringLiteral("none")));
}

QString PortSettings::paceText(int port) const {
    return settings_->value(key("busStep", port)).toString().trimmed();
}

void PortSettings::rememberPaceText(int port, const QString& pace) {
    if (pace.isEmpty()) {
        settings_->remove(key("busStep", port));
    } else {
        settings_->setValue(key("busStep", port), pace);
    }
}

bool PortSettings::rdsLine() const {
    return settings_->value(QStringLiteral("window/rdsLine")).toBool();
}

void PortSettings::rememberRdsLine(bool on) {
    settings_->setValue(QStringLiteral("window/rdsLine"), on);
}

QString PortSettings::fileName() const {
    return settings_->fileName();
}

bool PortSettings::sync(QString& error) {
    settings_->sync();
    if (settings_->status() == QSettings::NoError) return true;
    error = QStringLiteral("cannot store the port settings in ") + settings_->fileName();
    return false;
}

}  // namespace modes
