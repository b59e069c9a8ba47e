#pragma once

#include <memory>
#include <string>

#include "line/ftdi_driver.h"

struct ftdi_context;

namespace serial {

// A real FTDI chip through libftdi1. The kernel's serial driver (ftdi_sio) is detached while the
// chip is held and given back when it is let go (the library's detach-and-reattach mode). The
// chip is found by its serial number or its place on the USB bus through sysfs, `sysRoot`.
class LibFtdiDriver final : public line::FtdiDriver {
  public:
    explicit LibFtdiDriver(const line::FtdiChipType& chip, std::string sysRoot = "/sys");
    ~LibFtdiDriver() override;
    LibFtdiDriver(const LibFtdiDriver&) = delete;
    LibFtdiDriver& operator=(const LibFtdiDriver&) = delete;

    bool open(const line::FtdiAddress& which) override;
    const line::FtdiChipType& chip() const override { return chip_; }
    bool setBitBang(bool on, std::uint8_t outputs) override;
    bool setBaudRate(int baud) override;
    bool setLatencyTimer(int ms) override;
    bool purgeReceive() override;
    int write(const std::uint8_t* data, int size) override;
    int read(std::uint8_t* data, int size) override;
    void close() override;
    std::string error() const override { return error_; }

  private:
    // False with error() set from the library where `result` is one of its failures.
    bool check(int result, const char* what);

    const line::FtdiChipType& chip_;
    std::string sysRoot_;
    ftdi_context* ftdi_ = nullptr;
    bool open_ = false;
    std::string error_;
};

}  // namespace serial
