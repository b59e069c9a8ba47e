#pragma once

#include <QString>

class QLineEdit;

#include "receiver/receiver.h"

namespace window {

// What a readout shows in place of numbers when the chip's last reply holds none: "keine
// Antwort" where nothing acknowledged its address (a silent bus reads 0xFF for every byte),
// "nicht bereit" where the status byte lacks CTS (no reply was ready: a CTS stuck on reads every
// bit 0), "ERR" where it has ERR set (the chip refused the command, as it does powered down).
// Empty where the reply holds readings.
QString failedReply(const receiver::Receiver& rx);

// Puts `text` in a readout so that it shows whole: in the readout's own font where it fits,
// else in a smaller one (a readout is sized for numbers; "keine Antwort" is longer).
void setReadout(QLineEdit* readout, const QString& text);

// A frequency box whose reading failed keeps the frequency it holds (a step or tune starts from
// it) and says why in its tooltip; the next number written into it takes the tooltip away.
void keepFrequency(QLineEdit* box, const QString& failed);

// Whether a readout holds one of failedReply's words rather than a reading.
bool holdsFailure(const QLineEdit* readout);

}  // namespace window
