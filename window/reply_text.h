#pragma once

#include <QString>

class QLineEdit;

#include "receiver/receiver.h"

namespace window {

// What a readout shows in place of numbers when the chip's last reply holds none: "keine
// Antwort" where nothing acknowledged its address (a silent bus reads 0xFF for every byte), "ERR"
// where the status byte has ERR set (the chip refused the command, as it does powered down).
// Empty where the reply holds readings.
QString failedReply(const receiver::Receiver& rx);

// Puts `text` in a readout so that it shows whole: in the readout's own font where it fits,
// else in a smaller one (a readout is sized for numbers; "keine Antwort" is longer).
void setReadout(QLineEdit* readout, const QString& text);

}  // namespace window
