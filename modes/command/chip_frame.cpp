#include "modes/command/chip_frame.h"

#include <cctype>
#include <cstdio>

#include "modes/common/bus_port.h"
#include "modes/common/bus_text.h"
#include "receiver/commands.h"

namespace modes {

ChipFrame parseChipFrame(const std::vector<std::string>& words) {
    ChipFrame frame;
    for (const std::string& word : words) {
        const bool prefixed =
            word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
        const std::string digits = prefixed ? word.substr(2) : word;
        bool hex = !digits.empty() && digits.size() <= 2;
        for (const char c : digits) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (!hex) {
            frame.error = "'" + word + "' is not a hex byte (14 or 0x14)";
            return frame;
        }
        frame.bytes.push_back(std::stoi(digits, nullptr, 16));
    }
    if (frame.bytes.size() > static_cast<std::size_t>(kMaxFrameBytes)) {
        frame.error = "a command frame has at most " + std::to_string(kMaxFrameBytes) +
                      " bytes, the command and its arguments";
    }
    return frame;
}

std::optional<int> parseReplyCount(const std::string& text) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    const int n = std::stoi(text);
    if (n > receiver::si4735::kMaxReplyBytes) return std::nullopt;
    return n;
}

FrameOutcome runChipFrame(line::LineInterface& line, const std::vector<int>& frame,
                          const FrameSetup& setup) {
    FrameOutcome outcome;
    BusPort bus = openBusPort(line, setup.port);
    if (bus.refuses(outcome)) return outcome;
    const receiver::CommandAnswer a =
        receiver::runCommand(bus.session.receiver(), frame, setup.replyBytes);
    outcome.answer = a;
    outcome.status = 1;
    if (!line.isOpen()) {
        outcome.message = bus.wentAwayLine();
        return outcome;
    }
    if (!a.answered) {
        outcome.message = "the chip does not answer at 0x11 (see --probe, --scan)";
        return outcome;
    }
    const std::string names = receiver::statusBitNames(a.status());
    outcome.line = bytesLine(a.reply) + "  " + (names.empty() ? std::string("-") : names);
    if (!a.clearToSend) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "the chip did not get clear to send within %.0f ms: the reply was not read",
                      receiver::kClearToSendBoundMs);
        outcome.message = text;
    } else if (a.refused()) {
        outcome.message =
            "the chip answered ERR: it did not take the command (one it does not know, a bad "
            "argument, or not in its power state)";
    } else {
        outcome.status = 0;
    }
    return outcome;
}

}  // namespace modes
