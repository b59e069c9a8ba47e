#include "receiver/chip_command.h"

#include <utility>

#include "receiver/commands.h"

namespace receiver {

using namespace si4735;

bool CommandAnswer::refused() const {
    return answered && clearToSend && (status() & kStatusErr) != 0;
}

CommandAnswer runCommand(Receiver& rx, const std::vector<int>& frame, int replyBytes,
                         double boundMs) {
    CommandAnswer a;
    rx.sendFrame(frame);
    a.answered = rx.answered();
    if (!a.answered) return a;
    line::LineInterface& line = rx.line();
    const std::int64_t untilNs = line.nowNs() + static_cast<std::int64_t>(boundMs * 1e6);
    // The status alone until CTS: a read is a bus transaction of its own, no fixed wait between.
    while (true) {
        a.reply = rx.readBytes(1);
        ++a.polls;
        if (!rx.answered()) {
            a.answered = false;
            return a;
        }
        a.clearToSend = (a.reply.front() & kStatusCts) != 0;
        if (a.clearToSend || line.nowNs() >= untilNs || !line.isOpen()) break;
    }
    if (a.clearToSend && replyBytes > 0) {
        a.reply = rx.readBytes(1 + replyBytes);
        a.answered = rx.answered();
    }
    return a;
}

std::string statusBitNames(int status) {
    static const std::pair<int, const char*> bits[] = {
        {kStatusCts, "CTS"},       {kStatusErr, "ERR"},       {kStatusRsqInt, "RSQINT"},
        {kStatusRdsInt, "RDSINT"}, {kStatusAsqInt, "ASQINT"}, {kStatusStcInt, "STCINT"},
    };
    std::string names;
    for (const auto& [bit, name] : bits) {
        if ((status & bit) == 0) continue;
        if (!names.empty()) names += ' ';
        names += name;
    }
    return names;
}

}  // namespace receiver
