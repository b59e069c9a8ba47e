/*
 * Asks RealtimeKit over the system bus, with blocking calls, what it allows and to lift a thread's
 * priority. The three limit getters share one cached answer, fetched by whichever is called first;
 * the two requests go out anew each time and are not checked against those limits here. A failed
 * call comes out as 0 or false, on which ProcessPriority::raise moves to its next choice.
 */
#include "os/realtime_kit.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

namespace os {
namespace {

const QString kService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
// A daemon that does not answer at once is taken as none: the bus does not wait on it.
constexpr int kTimeoutMs = 1000;

QVariant property(QDBusInterface& properties, const char* name) {
    const QDBusReply<QDBusVariant> reply =
        properties.call(QStringLiteral("Get"), kService, QString::fromLatin1(name));
    // An invalid QVariant converts to 0 in toInt() and toLongLong(), which callers read as nothing
    // granted.
    return reply.isValid() ? reply.value().variant() : QVariant();
}

bool called(const QString& method, std::int64_t thread, const QVariant& value) {
    QDBusInterface kit(kService, kPath, kService, QDBusConnection::systemBus());
    kit.setTimeout(kTimeoutMs);
    // The QVariant's type fixes the D-Bus type sent, hence the exact-width casts here and in the
    // callers.
    const QDBusMessage reply =
        kit.call(method, QVariant::fromValue(static_cast<quint64>(thread)), value);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

const RealtimeKit::Allowed& RealtimeKit::allowed() {
    if (!allowed_) {
        // Zeros go in before asking, so a missing bus or failed read is remembered too and not
        // retried.
        allowed_.emplace();
        if (QDBusConnection::systemBus().isConnected()) {
            QDBusInterface properties(kService, kPath,
                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QDBusConnection::systemBus());
            properties.setTimeout(kTimeoutMs);
            allowed_->maxRealtimePriority = property(properties, "MaxRealtimePriority").toInt();
            allowed_->rttimeMaxUs = property(properties, "RTTimeUSecMax").toLongLong();
            allowed_->minNice = property(properties, "MinNiceLevel").toInt();
        }
    }
    return *allowed_;
}

int RealtimeKit::maxRealtimePriority() {
    return allowed().maxRealtimePriority;
}

std::int64_t RealtimeKit::rttimeMaxUs() {
    return allowed().rttimeMaxUs;
}

int RealtimeKit::minNice() {
    return allowed().minNice;
}

bool RealtimeKit::makeRealtime(std::int64_t thread, int priority) {
    return called(QStringLiteral("MakeThreadRealtime"), thread,
                  QVariant::fromValue(static_cast<quint32>(priority)));
}

bool RealtimeKit::makeHighPriority(std::int64_t thread, int nice) {
    // Signed, unlike the real-time priority: a nice value such as -11 must stay negative.
    return called(QStringLiteral("MakeThreadHighPriority"), thread,
                  QVariant::fromValue(static_cast<qint32>(nice)));
}

}  // namespace os
