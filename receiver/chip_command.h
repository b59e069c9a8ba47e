#pragma once

#include <string>
#include <vector>

#include "receiver/commands.h"
#include "receiver/poll_bound.h"
#include "receiver/receiver.h"
#include "receiver/steps.h"

namespace receiver {

// What one command came to on the bus.
struct CommandAnswer {
    bool answered = false;     // the chip acknowledged its address for the command
    // The first byte of the frame the chip left unacknowledged (0 the address, 1 the command);
    // -1: it acknowledged every one.
    int notAcknowledged = -1;
    bool clearToSend = false;  // its status showed CTS within the bound
    int polls = 0;             // status reads it took
    // The status byte and the reply bytes after it, as the last read gave them. With no CTS it
    // holds the last status polled only.
    std::vector<int> reply;

    int status() const { return reply.empty() ? 0 : reply.front(); }
    bool refused() const;  // answered, clear to send and ERR set: the command was not taken
};

// Sends one command frame (the bytes after the write address, 0x22 implied), then reads the
// status byte until the chip is clear to send or `boundMs` has passed on the line's clock, then
// reads the status again with `replyBytes` bytes after it in one read transaction.
CommandAnswer runCommand(Receiver& rx, const std::vector<int>& frame, int replyBytes,
                         double boundMs = si4735::kClearToSendBoundMs);
// The same a step at a time (receiver/steps.h): each status read a turn.
Steps<CommandAnswer> commandSteps(Receiver& rx, std::vector<int> frame, int replyBytes,
                                  double boundMs = si4735::kClearToSendBoundMs);

// SET_PROPERTY and GET_PROPERTY frames, the property and value 0x0000..0xFFFF, high byte first.
std::vector<int> setPropertyFrame(int number, int value);
std::vector<int> getPropertyFrame(int number);

// A property written or read, each waiting for CTS as runCommand does.
CommandAnswer setProperty(Receiver& rx, int number, int value);
CommandAnswer getProperty(Receiver& rx, int number);
// The value a GET_PROPERTY read (reply bytes 2 and 3, high first); 0 where it read none.
int propertyValue(const CommandAnswer& a);

// The status bits set in `status` by their names, strongest first: "CTS ERR STCINT".
std::string statusBitNames(int status);

}  // namespace receiver
