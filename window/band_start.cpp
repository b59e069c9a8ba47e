/*
 * Runs a band's start for its button and tells the user how it went, in a message box or by
 * clearing what an earlier failure left behind.
 */
#include "window/band_start.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "window/message_box.h"
#include "window/reply_text.h"
#include "window/start_messages.h"

namespace window {

receiver::StartAnswer runStart(Controls& c, receiver::BandStartup& startup, receiver::Band band) {
    const receiver::BandStart s =
        receiver::startCheckingPace(startup, band, receiver::OnPaceFault::FallBack);
    // The start has already returned here, so the box reports the fallback afterwards and the
    // answer passed on is unaffected by it.
    if (s.paceFault) {
        const Message m = paceFallback(s.paceFault->stepMs);
        showMessage(c.command[1]->window(), m.text, m.detail);
    }
    return s.answer;
}

void sayStart(Controls& c, const QString& band, receiver::StartAnswer answer,
              const line::ReadBack& port) {
    if (answer != receiver::StartAnswer::Answered) {
        const Message m = startFailure(band, answer, port);
        showMessage(c.command[1]->window(), m.text, m.detail);
        return;
    }
    // Only readouts holding a failure are emptied; a real reading stays.
    for (const int readout : {1, 2, 5, 6}) {
        if (holdsFailure(c.text[readout])) setReadout(c.text[readout], {});
    }
    for (const int box : {3, 4}) c.text[box]->setToolTip({});
    // Null until the FM panel has made it.
    if (c.seekReply) c.seekReply->clear();
}

}  // namespace window
