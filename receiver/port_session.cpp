/*
 * Ties an open serial port to the receiver that talks over it and sees that the port is let go
 * once. The port number doubles as the mark of ownership: 0 means there is nothing to close, and a
 * release, a failed open and a move all leave it so. The read-back is measured before the pace is
 * chosen, because the choice is made from it.
 */
#include "receiver/port_session.h"

#include <cstdio>
#include <utility>

#include "line/port_text.h"
#include "line/read_back.h"
#include "receiver/pace_check.h"

namespace receiver {

PortSession::PortSession(line::LineInterface& line, const std::vector<int>& ports,
                         const PaceOf& paceOf)
    : line_(&line), port_(line::openFirstPort(line, ports)) {
    // The port was opened in the initialiser list, so its read-back is there to choose from. With
    // no port the receiver is still made, at the standard pace.
    const line::BusPace pace =
        port_ != 0 && paceOf ? paceOf(port_, line.readBack()) : line::BusPace{};
    rx_ = std::make_unique<Receiver>(line, pace);
}

PortSession::PortSession(line::LineInterface& line)
    : line_(&line), rx_(std::make_unique<Receiver>(line)) {}

bool PortSession::open(int port, bool closeFirst, bool measure, const PaceOf& paceOf) {
    if (closeFirst) line_->CLOSECOM();
    // Cleared before the attempt, so a failed open leaves a session that release() has no port to
    // close for.
    port_ = 0;
    if (line_->OPENCOM(line::portOpenText(port).c_str()) == 0) return false;
    port_ = port;
    if (measure) {
        // How late this port's CTS shows SDA, before anything is read from the bus.
        line::measureReadBack(*line_);
        rx_->setPace(paceOf ? paceOf(port, line_->readBack()) : line::BusPace{});
    }
    return true;
}

void PortSession::settle(double settleMs) {
    line_->TIMEINIT();
    line_->DELAY(settleMs);
    rx_->bus().i2cStop();
}

PortSession::~PortSession() {
    release();
}

// The source is left with port 0 and no priority, so its destructor does not touch the line. Its
// receiver is gone too: receiver() must not be called on it.
PortSession::PortSession(PortSession&& other) noexcept
    : line_(other.line_),
      port_(std::exchange(other.port_, 0)),
      rx_(std::move(other.rx_)),
      priorityHeld_(std::exchange(other.priorityHeld_, false)) {}

PortSession& PortSession::operator=(PortSession&& other) noexcept {
    if (this != &other) {
        // This session's own port goes first, while `line_` still points at the line it was opened
        // on.
        release();
        line_ = other.line_;
        port_ = std::exchange(other.port_, 0);
        priorityHeld_ = std::exchange(other.priorityHeld_, false);
        rx_ = std::move(other.rx_);
    }
    return *this;
}

PortSession::Fault PortSession::fault() const {
    // Asked first: a device without modem lines has no CTS to follow anything, and that is the
    // cause to report.
    if (!line_->hasModemLines()) return Fault::NoModemLines;
    if (!line_->readBack().follows) return Fault::CtsDoesNotFollow;
    return Fault::None;
}

std::string PortSession::describe(Fault fault, int port) {
    const std::string com = "COM" + std::to_string(port);
    switch (fault) {
        case Fault::None:
            break;
        case Fault::NoModemLines:
            return "is not a serial port with modem lines (a pseudo-terminal, /dev/null?): map " +
                   com + " to the adapter with --port (--list-ports shows the serial ports)";
        case Fault::CtsDoesNotFollow:
            return "reads back nothing: its CTS does not follow SDA (see --probe)";
    }
    return {};
}

std::string PortSession::startBand(Band band, const Notice& notice) {
    BandStartup startup(
        *rx_, [](int) {}, notice);
    const BandStart s = startCheckingPace(startup, band, OnPaceFault::Stop, port_);
    return s.paceFault ? s.paceFault->why : std::string();
}

std::string PortSession::holdBusPriority() {
    if (port_ == 0 || priorityHeld_) return {};
    // Marked whatever priority the line gets, so release() makes the matching call.
    priorityHeld_ = true;
    line_->holdBusPriority(true);
    return line_->busPriority();
}

void PortSession::release() {
    // Both marks are cleared before their calls, so a second release finds nothing to do. TXD has
    // to go off while the port is still open.
    if (std::exchange(priorityHeld_, false)) line_->holdBusPriority(false);
    if (port_ == 0) return;
    port_ = 0;
    line_->TXD(0);
    line_->CLOSECOM();
}

}  // namespace receiver
