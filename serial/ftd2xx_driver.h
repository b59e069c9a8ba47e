#pragma once

#include <string>

#include "line/ftdi_driver.h"

namespace serial {

// FTDI's own driver library on Windows (FTD2XX.DLL, installed with every FTDI adapter's Windows
// driver), loaded at run time through its documented calls: a build needs neither its header nor
// its import library, and a PC without it keeps the COM path. A chip is opened by the serial
// number the library knows it by (a multi-port chip's ports end in A, B, ...); its type comes
// from the library once it is open. While the bench holds it, its COM port cannot be opened;
// closing gives it back.
class Ftd2xxDriver final : public line::FtdiDriver {
  public:
    // Whether the library loads (tried once a process); why not where it does not.
    static bool available(std::string& why);

    Ftd2xxDriver();
    ~Ftd2xxDriver() override;
    Ftd2xxDriver(const Ftd2xxDriver&) = delete;
    Ftd2xxDriver& operator=(const Ftd2xxDriver&) = delete;

    bool open(const line::FtdiAddress& which) override;
    const line::FtdiChipType& chip() const override { return *chip_; }
    bool setBitBang(bool on, std::uint8_t outputs) override;
    bool setBaudRate(int baud) override;
    bool setLatencyTimer(int ms) override;
    bool purgeReceive() override;
    int write(const std::uint8_t* data, int size) override;
    int read(std::uint8_t* data, int size) override;
    void close() override;
    std::string error() const override { return error_; }

  private:
    struct Library;  // its calls
    // The library, loaded once; null, and why, where it is not there or lacks a call.
    static const Library* library(std::string& why);
    // True for FT_OK; else error_ says what failed and how.
    bool check(unsigned long status, const char* what);

    const Library* lib_;
    void* handle_ = nullptr;  // open where not null
    // The smallest buffers until the open tells the type.
    const line::FtdiChipType* chip_ = &line::kFtdiChips[0];
    std::string error_;
};

}  // namespace serial
