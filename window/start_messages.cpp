/*
 * Builds the German texts for a band start that went wrong, each as a headline and a detail line,
 * and returns them by value. Nothing here touches the bus or shows a box: the caller passes in
 * what was found and displays the result. An empty Message means there is nothing to report.
 */
#include "window/start_messages.h"

#include <QLocale>

#include "receiver/commands.h"

namespace window {
namespace {

// Closes the detail of each start failure. The literal before it must end in a space, since the
// two are joined directly.
const QString kProbe = QStringLiteral(
    "\u201Ei2c-bench --probe\u201C (ohne Fenster) pr\u00FCft die Platine Schritt f\u00FCr "
    "Schritt und sagt, woran es liegt.");

// Three significant digits with a German decimal comma, whatever the system locale: 0.12345 gives
// "0,123 ms", 2.0 gives "2 ms".
QString ms(double value) {
    return QLocale(QLocale::German).toString(value, 'g', 3) + QStringLiteral(" ms");
}

}  // namespace

Message startFailure(const QString& band, receiver::StartAnswer answer,
                     const line::ReadBack& port) {
    const QString started = band + QStringLiteral(" gestartet, doch ");
    switch (answer) {
        case receiver::StartAnswer::Answered:
            break;
        case receiver::StartAnswer::NotAcknowledged:
            // arg() binds tighter than +, so it fills only this literal and a % in `band` stays
            // untouched. The address is padded to two hex digits: 10 would read 0x0a.
            return {started + QStringLiteral("der Empf\u00E4nger antwortet nicht: an seiner "
                                             "I2C-Adresse 0x%1 kam keine Best\u00E4tigung (ACK).")
                                  .arg(receiver::si4735::kAddress, 2, 16, QLatin1Char('0')),
                    QStringLiteral("Die Felder zeigen nichts Gelesenes. Pr\u00FCfen Sie "
                                   "Stromversorgung, Reset (TXD) und die Leitungen SDA und SCL. ") +
                        kProbe};
        case receiver::StartAnswer::NotReady:
            return {started + QStringLiteral("der Empf\u00E4nger meldet sich nicht bereit: sein "
                                             "Statusbyte zeigt kein CTS."),
                    QStringLiteral("Die Felder zeigen nichts Gelesenes. Pr\u00FCfen Sie den "
                                   "Quarz (32,768 kHz) und die Stromversorgung. ") +
                        kProbe};
        // The only case that reads `port`: stuckOn chooses between CTS always on and always off.
        case receiver::StartAnswer::CtsDoesNotFollow:
            return {started + (port.stuckOn
                                   ? QStringLiteral("vom Empf\u00E4nger ist nichts zu lesen: CTS "
                                                    "bleibt an diesem Anschluss immer an, was "
                                                    "SDA auch tut.")
                                   : QStringLiteral("vom Empf\u00E4nger ist nichts zu lesen: CTS "
                                                    "bleibt an diesem Anschluss immer aus, was "
                                                    "SDA auch tut.")),
                    QStringLiteral("Die Felder zeigen nichts Gelesenes. Pr\u00FCfen Sie die "
                                   "CTS-Leitung und den Pegelwandler. ") +
                        kProbe};
    }
    // Reached for Answered; both strings are empty.
    return {};
}

// The text says the start has already been repeated at the standard pace, so the caller must have
// done that; `stepMs` is the pace that failed, not the current one.
Message paceFallback(double stepMs) {
    return {QStringLiteral("Der Bus h\u00E4lt den schnelleren Schritt von %1 auf dieser Platine "
                           "nicht.")
                .arg(ms(stepMs)),
            QStringLiteral("Das Fenster arbeitet im Standardtakt von %1 weiter und hat den Start "
                           "damit wiederholt: alles geht wie gewohnt, nur langsamer.")
                .arg(ms(line::kStandardStepMs))};
}

Message noReset() {
    return {QStringLiteral("Dieser Adapter sendet kein Break, also kann TXD den Empf\u00E4nger "
                           "nicht zur\u00FCcksetzen."),
            QStringLiteral("Der FM-Start schaltet ihn stattdessen \u00FCber den Bus aus und wieder "
                           "ein; das Fenster l\u00E4sst sich wie gewohnt bedienen.")};
}

}  // namespace window
