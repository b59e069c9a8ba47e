#pragma once

#include <QString>

#include "receiver/receiver.h"

namespace window {

// What a readout shows in place of numbers when the chip's last reply holds none: "keine
// Antwort" where nothing acknowledged its address (a silent bus reads 0xFF for every byte), "ERR"
// where the status byte has ERR set (the chip refused the command, as it does powered down).
// Empty where the reply holds readings.
QString failedReply(const receiver::Receiver& rx);

}  // namespace window
