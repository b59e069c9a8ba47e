/*
 * Sends a command frame to the chip, polls the status byte until it is clear to send, then fetches
 * the reply in a second read. The coroutine holds the whole sequence; the blocking call runs it
 * through on the line's clock, and the property calls hand it ready-made frames. The flags of the
 * CommandAnswer have to be looked at before its reply bytes mean anything.
 */
#include "receiver/chip_command.h"

#include <algorithm>
#include <utility>

#include "os/time_units.h"
#include "receiver/commands.h"
#include "receiver/word_bytes.h"

namespace receiver {

using namespace si4735;

// ERR counts only once CTS is there: a final status of 0xC0 is a refusal, 0x40 is not.
bool CommandAnswer::refused() const {
    return answered && clearToSend && (status() & kStatusErr) != 0;
}

// The frame is taken by value, as the coroutine may still need it after the caller's argument is
// gone; `rx` has to outlive the steps.
Steps<CommandAnswer> commandSteps(Receiver& rx, std::vector<int> frame, int replyBytes,
                                  double boundMs) {
    CommandAnswer a;
    const std::vector<int> acks = rx.sendFrame(frame);
    a.answered = rx.answered();
    if (const auto nak = std::find(acks.begin(), acks.end(), 0); nak != acks.end()) {
        a.notAcknowledged = static_cast<int>(nak - acks.begin());
    }
    if (!a.answered) co_return a;
    // The time allowed starts once the frame is out, so a slow write uses up none of it.
    PollBound bound = clearToSendBound(rx.line(), boundMs);
    co_await nextTurn();
    const StatusPoll poll = co_await rx.pollSteps(bound);
    a.answered = poll.answered;
    a.polls = poll.polls;
    a.reply = {poll.status};
    a.clearToSend = poll.clearToSend;
    if (!a.answered) co_return a;
    if (a.clearToSend && replyBytes > 0) {
        co_await nextTurn();
        // The status byte comes first again, so GET_PROPERTY's 3 reply bytes make a read of 4.
        a.reply = rx.readBytes(1 + replyBytes);
        a.answered = rx.answered();
    }
    co_return a;
}

CommandAnswer runCommand(Receiver& rx, const std::vector<int>& frame, int replyBytes,
                         double boundMs) {
    return runThrough(commandSteps(rx, frame, replyBytes, boundMs), rx.line());
}

std::vector<int> setPropertyFrame(int number, int value) {
    const WordBytes p = splitWord(number);
    const WordBytes v = splitWord(value);
    return {SET_PROPERTY, 0x00, p.high, p.low, v.high, v.low};
}

std::vector<int> getPropertyFrame(int number) {
    const WordBytes p = splitWord(number);
    return {GET_PROPERTY, 0x00, p.high, p.low};
}

CommandAnswer setProperty(Receiver& rx, int number, int value) {
    return runCommand(rx, setPropertyFrame(number, value), 0);
}

CommandAnswer getProperty(Receiver& rx, int number) {
    return runCommand(rx, getPropertyFrame(number), kGetPropertyReplyBytes);
}

// A property that holds 0 and a failed read both give 0; only the answer's flags tell them apart.
// Value bytes 0x12 0x34 give 4660.
int propertyValue(const CommandAnswer& a) {
    // 0 status, 1 reserved, 2-3 the value.
    if (!a.clearToSend || a.reply.size() < 1 + kGetPropertyReplyBytes) return 0;
    return a.reply[2] * 256 + a.reply[3];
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
