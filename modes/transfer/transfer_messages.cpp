/*
 * Turns command-line words into I2C messages in one left-to-right pass, and a message back into
 * its short text. parseMessages takes a head word, has readHead check it and fill in the message,
 * then feeds the words after a write head to readByte until the write has its N bytes. A head
 * without an address takes the one before it through lastAddress. The helpers report by string,
 * empty for success, and the first complaint ends the pass with the messages finished so far still
 * in the list.
 */
#include "modes/transfer/transfer_messages.h"

#include <cctype>
#include <cstdio>

#include "modes/common/bus_text.h"

namespace modes {
namespace {

// "w2@0x50": kind, length and perhaps an address; nothing where the word is no message.
struct MessageHead {
    line::I2cMessage::Kind kind;
    std::string length;
    std::optional<std::string> address;
};

// Looks only at the first two characters, an r or w and then a digit, so "w2x" is still a head,
// with the length "2x" for readHead to refuse. parseMessages also uses it to see where a write's
// data ends.
std::optional<MessageHead> headOf(const std::string& word) {
    if (word.size() < 2 || (word[0] != 'r' && word[0] != 'w')) return std::nullopt;
    if (!std::isdigit(static_cast<unsigned char>(word[1]))) return std::nullopt;
    MessageHead head{word[0] == 'r' ? line::I2cMessage::Kind::Read : line::I2cMessage::Kind::Write,
                     word.substr(1), std::nullopt};
    // In "w2@0x50" the @ is at 2, so the length is the one character from 1, "2", and the address
    // is "0x50".
    if (const auto at = word.find('@'); at != std::string::npos) {
        head.length = word.substr(1, at - 1);
        head.address = word.substr(at + 1);
    }
    return head;
}

// Reads a message's head into `m` (its address, or the one before); empty, or what is wrong.
std::string readHead(const std::string& word, const MessageHead& head,
                     std::optional<int>& lastAddress, line::I2cMessage& m) {
    const auto length = parseBusNumber(head.length);
    if (!length) return "'" + word + "': the length '" + head.length + "' is not a number";
    if (*length > kMaxMessageBytes) {
        return "'" + word + "': at most " + std::to_string(kMaxMessageBytes) + " bytes a message";
    }
    if (head.kind == line::I2cMessage::Kind::Read && *length == 0) {
        return "'" + word + "': a read of zero bytes reads nothing (r1 at least)";
    }
    if (head.address) {
        const auto address = parseBusNumber(*head.address);
        if (!address) return "'" + word + "': the address '" + *head.address + "' is not a number";
        if (*address > 0x7F) {
            return "'" + word + "': the address " + hexByte(static_cast<int>(*address)) +
                   " is above 0x7f: give the 7-bit address (0x50, not its write byte 0xa0)";
        }
        // Kept for the heads that follow: after w1@0x11 a bare r1 goes to 0x11 too.
        lastAddress = static_cast<int>(*address);
    }
    if (!lastAddress)
        return "'" + word + "': the first message names its address (" + word + "@0x50, say)";
    m.kind = head.kind;
    m.address = *lastAddress;
    // Only a read stores its length; a write's length is the size of its bytes, which messageText
    // counts for the same reason.
    if (head.kind == line::I2cMessage::Kind::Read) m.length = static_cast<int>(*length);
    return {};
}

// A write's data byte with its fill suffix; appends to `m`. Empty, or what is wrong.
std::string readByte(const std::string& word, std::size_t wanted, line::I2cMessage& m) {
    std::string digits = word;
    const char last = word.empty() ? '\0' : word.back();
    const bool fill = last == '=' || last == '+' || last == '-';
    // The suffix comes off before the number is parsed, and p with it, so that p gets a complaint
    // of its own further down.
    if (fill || last == 'p') digits.pop_back();
    const auto value = parseBusNumber(digits);
    if (!value) return "'" + word + "' is not a byte: decimal or 0x hex";
    if (*value > 0xFF) return "byte '" + word + "' is out of range (0 to 255)";
    if (last == 'p') return "'" + word + "': the p suffix (pseudo-random bytes) is not taken here";
    int byte = static_cast<int>(*value);
    m.bytes.push_back(byte);
    if (!fill) return {};
    const int step = last == '+' ? 1 : last == '-' ? -1 : 0;
    // `wanted` is the size of the whole message, bytes already there included: w4@0x50 0x01 0xfe+
    // gives 0x01 0xfe 0xff 0x00. The mask also turns the -1 below zero into 0xff.
    while (m.bytes.size() < wanted) {
        byte = (byte + step) & 0xFF;
        m.bytes.push_back(byte);
    }
    return {};
}

}  // namespace

std::string messageText(const line::I2cMessage& m) {
    const bool read = m.kind == line::I2cMessage::Kind::Read;
    std::string text(1, read ? 'r' : 'w');
    text += std::to_string(read ? m.length : static_cast<int>(m.bytes.size()));
    text += '@';
    text += hexByte(m.address);
    return text;
}

MessageList parseMessages(const std::vector<std::string>& words) {
    MessageList list;
    std::optional<int> lastAddress;
    for (std::size_t i = 0; i < words.size();) {
        const std::string& word = words[i++];
        const auto head = headOf(word);
        if (!head) {
            list.error =
                "'" + word + "' is not a message: w<N>@<addr> and its N bytes, or r<N>@<addr>";
            return list;
        }
        line::I2cMessage m;
        if (list.error = readHead(word, *head, lastAddress, m); !list.error.empty()) return list;
        if (m.kind == line::I2cMessage::Kind::Write) {
            // readHead has parsed this same text and refused it if it was no number, so there is a
            // value here.
            const auto wanted = static_cast<std::size_t>(*parseBusNumber(head->length));
            // Stopping at the next head makes a short write fail with its byte count. A word left
            // over after a full write goes back to the outer loop, which refuses it unless it is a
            // head.
            while (m.bytes.size() < wanted && i < words.size() && !headOf(words[i])) {
                if (list.error = readByte(words[i++], wanted, m); !list.error.empty()) return list;
            }
            if (m.bytes.size() < wanted) {
                list.error = "'" + word + "' needs " + std::to_string(wanted) + " bytes, got " +
                             std::to_string(m.bytes.size());
                return list;
            }
        }
        list.messages.push_back(m);
    }
    if (list.messages.empty()) list.error = "no message to send";
    return list;
}

}  // namespace modes
