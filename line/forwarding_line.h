#pragma once

#include <functional>

#include "line/line_interface.h"

namespace line {

// Passes every routine on to another line interface; a decorator overrides the ones it watches
// or changes (a trace recorder, a counter, a test's wait-free view).
class ForwardingLine : public LineInterface {
  public:
    explicit ForwardingLine(LineInterface& inner) : inner_(inner) {}

    std::int16_t OPENCOM(const char* portText) override { return inner_.OPENCOM(portText); }
    void CLOSECOM() override { inner_.CLOSECOM(); }
    void DTR(int on) override { inner_.DTR(on); }
    void RTS(int on) override { inner_.RTS(on); }
    void TXD(int on) override { inner_.TXD(on); }
    std::int16_t CTS() override { return inner_.CTS(); }
    void DELAY(double ms) override { inner_.DELAY(ms); }
    void TIMEINIT() override { inner_.TIMEINIT(); }
    void REALTIME() override { inner_.REALTIME(); }
    void NORMALTIME() override { inner_.NORMALTIME(); }
    bool isOpen() const override { return inner_.isOpen(); }
    std::string openFailure() const override { return inner_.openFailure(); }
    std::int64_t nowNs() const override { return inner_.nowNs(); }
    bool breakRefused() const override { return inner_.breakRefused(); }
    bool hasModemLines() const override { return inner_.hasModemLines(); }
    ReadBack readBack() const override { return inner_.readBack(); }
    void setReadBack(const ReadBack& readBack) override { inner_.setReadBack(readBack); }
    void holdBusPriority(bool on) override { inner_.holdBusPriority(on); }
    std::string busPriority() const override { return inner_.busPriority(); }
    // Where the inner line runs a transaction whole (bit-bang), there, so that it keeps its
    // pace; elsewhere step by step through this line's own routines, as any caller's would.
    std::vector<bool> runSteps(const std::vector<LineStep>& steps,
                               std::int64_t& sdaMovedNs) override;

  protected:
    LineInterface& inner() { return inner_; }

    // For a decorator that watches the line routines: where the inner line runs the steps
    // whole, they run there while the port is open and each is told to `saw` afterwards as the
    // routine it stands for (a sample with what it read), at the time the waits before it put
    // it at from `startNs` (the decorator's clock as they began); elsewhere they come through
    // this line's routines as ever.
    using Saw = std::function<void(const LineStep& step, bool sample, std::int64_t ns)>;
    std::vector<bool> runWatched(const std::vector<LineStep>& steps, std::int64_t& sdaMovedNs,
                                 std::int64_t startNs, const Saw& saw);

  private:
    LineInterface& inner_;
};

}  // namespace line
