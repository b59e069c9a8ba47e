#pragma once

#include "receiver/bands.h"
#include "receiver/receiver.h"
#include "receiver/steps.h"

namespace receiver {

// How a tune to one channel ended.
enum class TuneOutcome {
    Ok,        // the chip reported it complete (STCINT)
    Timeout,   // not complete within the time given
    Refused,   // the chip answered the tune frame with ERR
    NoAnswer,  // nothing acknowledged the address (or the port went away)
};

// Tunes one channel (FM in 10 kHz units, AM in kHz) and waits for the chip to report the tune
// complete: the tune frame, its own verdict (ERR: refused), then GET_INT_STATUS from when the
// tune can first have ended until STCINT, ERR, no answer, or `timeoutMs` on the line's clock
// and three polls since the tune can have ended, whichever comes later.
// On a port slow enough that the verdict and the poll's lead together outlast the tune, the
// verdict is read only for a tune that does not complete: the tune is sent again and its verdict
// tells a refused tune from one that never ends.
TuneOutcome tuneChannel(Receiver& rx, Band band, int channel, double timeoutMs);
// The same a step at a time (receiver/steps.h): the chip's tune a pause, each poll a turn.
Steps<TuneOutcome> tuneSteps(Receiver& rx, Band band, int channel, double timeoutMs);

}  // namespace receiver
