#include "receiver/port_session.h"

#include <utility>

#include "line/port_text.h"

namespace receiver {

PortSession::PortSession(line::LineInterface& line, const std::vector<int>& ports)
    : line_(&line),
      port_(line::openFirstPort(line, ports)),
      rx_(std::make_unique<Receiver>(line)) {}

PortSession::~PortSession() {
    release();
}

PortSession::PortSession(PortSession&& other) noexcept
    : line_(other.line_), port_(std::exchange(other.port_, 0)), rx_(std::move(other.rx_)) {}

PortSession& PortSession::operator=(PortSession&& other) noexcept {
    if (this != &other) {
        release();
        line_ = other.line_;
        port_ = std::exchange(other.port_, 0);
        rx_ = std::move(other.rx_);
    }
    return *this;
}

void PortSession::startBand(Band band, const Notice& notice) {
    BandStartup startup(
        *rx_, [](int) {}, notice);
    if (band == Band::Fm) {
        startup.startFm();
    } else {
        startup.startAm();
    }
}

void PortSession::release() {
    if (port_ == 0) return;
    port_ = 0;
    line_->TXD(0);
    line_->CLOSECOM();
}

}  // namespace receiver
