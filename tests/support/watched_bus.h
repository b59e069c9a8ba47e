#pragma once

#include <functional>
#include <string>

#include "bus_decoder.h"
#include "line/forwarding_line.h"

namespace testing_support {

// Passes every call on and decodes the frames the master sends: `onFrame` hears each as it ends
// ("W 22 42 03", "R 23 AAAAAAAN"), in time to act on the next one: pull the adapter, or set
// `silent`, which makes CTS read off, as if nothing answered on the bus.
class WatchedBus final : public line::ForwardingLine {
  public:
    explicit WatchedBus(line::LineInterface& inner) : ForwardingLine(inner) {}

    std::function<void(const std::string& frame)> onFrame = [](const std::string&) {};
    bool silent = false;

    void DTR(int on) override {
        inner().DTR(on);
        dtr_ = on != 0;
        feed();
    }
    void RTS(int on) override {
        inner().RTS(on);
        rts_ = on != 0;
        feed();
    }
    std::int16_t CTS() override {
        const std::int16_t cts = inner().CTS();
        return silent ? 0 : cts;
    }

  private:
    void feed() {
        decoder_.lines(dtr_, rts_);
        while (seen_ < decoder_.transactions().size()) onFrame(decoder_.transactions()[seen_++]);
    }

    BusDecoder decoder_;
    bool dtr_ = false;
    bool rts_ = false;
    std::size_t seen_ = 0;
};

}  // namespace testing_support
