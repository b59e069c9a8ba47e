#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "line/adapters.h"
#include "line/ftdi_line.h"
#include "serial/ftdi_devices.h"
#include "serial/serial_line.h"

namespace serial {

// The line on the port the bench opens: an FTDI chip's port in synchronous bit-bang where that
// works, else the serial path. A COM port whose device is an FTDI chip's tty (/dev/ttyUSBn; its
// USB ids in sysfs) opens in bit-bang; where that fails (no permission, another program holds
// the chip, a chip without the mode) it opens as a serial port, and says why once. A device
// "ftdi:SERIAL" (or "ftdi:1-4.2", a place on the USB bus) names a chip for bit-bang alone. The
// chip is let go on every way out (the port closed or changed, the chip gone, the program
// ending), with the kernel's serial driver given back.
class PortLine final : public line::LineInterface {
  public:
    using Say = std::function<void(const std::string& line)>;
    // The library calls for a chip of this type (where the system tells it before the open);
    // null, and why, where there are none.
    using MakeDriver = std::function<std::unique_ptr<line::FtdiDriver>(const line::FtdiChipType&,
                                                                       std::string& why)>;
    // Whether this build has the bit-bang backend (libftdi1).
    static bool bitBangBuilt();
    // Lines said on standard error after "PROGRAM: ".
    static Say toStandardError(const char* program);
    // The system's library: libftdi1 where the build has it, FTD2XX.DLL on Windows where it
    // loads.
    static std::unique_ptr<line::FtdiDriver> systemDriver(const line::FtdiChipType& chip,
                                                          const std::string& sysRoot,
                                                          std::string& why);

    // `sysRoot` and `makeDriver` are the system's but for tests.
    PortLine(SerialLine::PortMap map, Say say, std::string sysRoot = "/sys",
             MakeDriver makeDriver = nullptr);
    ~PortLine() override;

    std::int16_t OPENCOM(const char* portText) override;
    void CLOSECOM() override;
    void DTR(int on) override { active().DTR(on); }
    void RTS(int on) override { active().RTS(on); }
    void TXD(int on) override { active().TXD(on); }
    std::int16_t CTS() override { return active().CTS(); }
    void DELAY(double ms) override { active().DELAY(ms); }
    void TIMEINIT() override { serial_.TIMEINIT(); }
    void REALTIME() override { active().REALTIME(); }
    void NORMALTIME() override { active().NORMALTIME(); }
    void holdBusPriority(bool on) override { serial_.holdBusPriority(on && !bitBang()); }
    std::string busPriority() const override;
    bool isOpen() const override { return active().isOpen(); }
    std::string openFailure() const override;
    std::int64_t nowNs() const override { return serial_.nowNs(); }
    bool breakRefused() const override { return active().breakRefused(); }
    bool hasModemLines() const override { return active().hasModemLines(); }
    line::ReadBack readBack() const override { return active().readBack(); }
    void setReadBack(const line::ReadBack& r) override { active().setReadBack(r); }
    std::vector<bool> runSteps(const std::vector<line::LineStep>& steps,
                               std::int64_t& sdaMovedNs) override {
        return active().runSteps(steps, sdaMovedNs);
    }

    // The port open in bit-bang now; 0 for none.
    int bitBangPort() const { return bitBang() ? port_ : 0; }
    // The adapter behind COMn as the bench knows it: the bit-bang chip's while it is open so,
    // else what its device tells; null where it tells nothing.
    const line::AdapterProfile* adapterOf(int port) const;

  private:
    bool bitBang() const { return ftdi_ != nullptr; }
    line::LineInterface& active() {
        return bitBang() ? *ftdi_ : static_cast<line::LineInterface&>(serial_);
    }
    const line::LineInterface& active() const {
        return bitBang() ? *ftdi_ : static_cast<const line::LineInterface&>(serial_);
    }
    // Opens COMn on the chip `what` names (a tty, or after "ftdi:"), in bit-bang: false with
    // why in failure_.
    bool openBitBang(int port, const char* portText, bool named, const std::string& what);
    // The FTDI chip a device names (a tty or COM port; after "ftdi:" where `named`).
    std::optional<FtdiDevice> deviceFor(bool named, const std::string& what) const;
    void sayOnce(int port, const std::string& text);

    SerialLine serial_;
    Say say_;
    std::string sysRoot_;
    MakeDriver makeDriver_;
    std::unique_ptr<line::FtdiDriver> driver_;
    std::unique_ptr<line::FtdiLine> ftdi_;
    int port_ = 0;         // the one open in bit-bang
    std::string failure_;  // a named chip's, where it did not open
    std::set<std::string> told_;
};

}  // namespace serial
