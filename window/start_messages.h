#pragma once

#include <QString>

#include "receiver/band_startup.h"

// What the window says, in its own language, where a band start did not go as it should: a
// headline, and what the person at the bench can do about it. Frame bytes stay in the log.
namespace window {

struct Message {
    QString text;
    QString detail;
};

// A start ("FM", "AM") that heard nothing of the chip; `port` the read-back of the open port.
Message startFailure(const QString& band, receiver::StartAnswer answer, const line::ReadBack& port);
// The bus did not hold at `stepMs`: back at the standard pace, the band started again.
Message paceFallback(double stepMs);
// The port refuses a break: the FM start powers the chip down over the bus instead.
Message noReset();

}  // namespace window
