/*
 * Keeps values for each COM port in an INI file through QSettings: a device, a probed step and a
 * bus step, and beside them one flag for the window. key() builds the names of the port values, so
 * that their readers, writers and removers agree on where a value lies. The setters change the
 * QSettings object; sync() forces the write and reports whether it worked.
 */
#include "modes/common/port_memory.h"

#include <QSettings>

#include "line/bus_pace.h"

namespace modes {
namespace {

// key("ports", 3) gives ports/COM3, which the INI file holds as COM3 under [ports].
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

PortSettings::~PortSettings() = default;

QString PortSettings::remembered(int port) const {
    return settings_->value(key("ports", port)).toString();
}

void PortSettings::remember(int port, const QString& device) {
    settings_->setValue(key("ports", port), device);
}

void PortSettings::forget(int port) {
    settings_->remove(key("ports", port));
}

std::optional<double> PortSettings::probedStep(int port) const {
    bool number = false;
    // A missing key leaves `number` false. The lower bound below is tested as !(ms >= shortest) so
    // that a NaN, which fails such comparisons, is refused too.
    const double ms = settings_->value(key("probedStep", port)).toDouble(&number);
    // A probe recommends a step from the ones it tries; anything else was written by hand.
    if (!number || !(ms >= line::kShortestStepMs) || ms > line::kStandardStepMs) {
        return std::nullopt;
    }
    return ms;
}

void PortSettings::rememberProbedStep(int port, double ms) {
    settings_->setValue(key("probedStep", port), ms);
}

QString PortSettings::busStep(int port) const {
    return settings_->value(key("busStep", port)).toString().trimmed();
}

// An empty step removes the key instead of storing an empty text, and busStep() then reads it as
// empty.
void PortSettings::rememberBusStep(int port, const QString& step) {
    if (step.isEmpty()) {
        settings_->remove(key("busStep", port));
    } else {
        settings_->setValue(key("busStep", port), step);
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
