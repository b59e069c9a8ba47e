#include "window/reply_text.h"

#include "receiver/commands.h"

namespace window {

QString failedReply(const receiver::Receiver& rx) {
    if (!rx.answered()) return QStringLiteral("keine Antwort");
    if ((rx.readings().Status & receiver::si4735::kStatusErr) != 0) return QStringLiteral("ERR");
    return {};
}

}  // namespace window
