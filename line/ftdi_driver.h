#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// FTDI USB serial chips in synchronous bit-bang mode: the UART's eight pins become I/O, each
// byte written drives the outputs for one tick of the bit-bang clock, and the chip reads every
// pin just before it puts each byte out, so the reads lag the writes by one. A whole I2C
// transaction goes out in a few USB transfers instead of a round trip a line change.
namespace line {

// The pins in bit-bang mode (bit numbers of a byte), their UART names. A line that is "on" in
// UART mode is its pin driven low: DTR on pulls SDA low as on the serial path (the 9-pin
// adapter's RS-232 transceiver inverts once more between the pins and the board).
namespace ftdi_pin {
inline constexpr std::uint8_t kTxd = 0x01;  // D0: the chip's reset (TXD "on", a break: low)
inline constexpr std::uint8_t kRxd = 0x02;  // D1
inline constexpr std::uint8_t kRts = 0x04;  // D2: SCL
inline constexpr std::uint8_t kCts = 0x08;  // D3: SDA read back, an input
inline constexpr std::uint8_t kDtr = 0x10;  // D4: SDA
// The pins driven: TXD, RTS and DTR; CTS must stay an input.
inline constexpr std::uint8_t kOutputs = kTxd | kRts | kDtr;
// Every output high: every line off, the bus released, the chip out of reset.
inline constexpr std::uint8_t kAllOff = 0xFF;
}  // namespace ftdi_pin

// What each kind of chip holds and how fast it clocks: the read-back it keeps while the host has
// not read it (a write that would go beyond stalls until the host reads), a margin under it
// that the bench keeps to, and the fastest bit-bang clock.
struct FtdiChipType {
    const char* name;     // "FT232R"
    int usbProduct;       // 0x6001; vendor 0x0403 for all
    int bcdDevice;        // tells the chips that share a product id apart; 0: any
    int readBufferBytes;  // samples the chip holds until the host reads them
    int chunkBytes;       // the most the bench writes before it reads back
    int fastestClockHz;   // bytes a second in synchronous bit-bang
    int clockPerBaud;     // the bit-bang clock for a baud rate set after the bit mode
    int packetBytes;      // a USB packet: 64 at full speed, 512 at high speed
    // What a packet brings of read-back: the packet less its two modem-status bytes. The chip
    // sends one as soon as it is full, a shorter one only at its latency timer.
    constexpr int packetData() const { return packetBytes - 2; }
};
inline constexpr FtdiChipType kFtdiChips[] = {
    {"FT232R", 0x6001, 0x0600, 384, 256, 1'000'000, 4, 64},
    {"FT2232D", 0x6010, 0x0500, 384, 256, 1'000'000, 4, 64},
    {"FT2232H", 0x6010, 0x0700, 4096, 2048, 2'000'000, 4, 512},
    {"FT4232H", 0x6011, 0, 2048, 1024, 2'000'000, 4, 512},
    {"FT232H", 0x6014, 0, 1024, 512, 2'000'000, 4, 512},
    {"FT230X", 0x6015, 0, 512, 256, 1'000'000, 4, 64},
};
inline constexpr int kFtdiVendor = 0x0403;
// The least any chip type takes in one chunk.
inline constexpr int kSmallestFtdiChunk = 256;
// The chip type of a USB product id (and, for the FT2232, its bcdDevice); nullptr for none.
const FtdiChipType* ftdiChipOf(int usbProduct, int bcdDevice);
// By name ("FT232R"); nullptr for none.
const FtdiChipType* ftdiChipNamed(std::string_view name);

// Which chip to open: its serial number, or its place on the USB bus ("1-4.2"), and which of its
// ports (0 for A; B, C and D on the multi-port chips).
struct FtdiAddress {
    std::string serial;
    std::string busPath;
    int usbInterface = 0;
};

// The calls a bit-bang backend makes of the chip's driver library, as libftdi1 and FTD2XX give
// them: the real library behind it, or the simulated board's model of the chip. Each call but
// read and write gives false on an error (error() says which).
class FtdiDriver {
  public:
    virtual ~FtdiDriver() = default;

    // Opens the chip; the kernel's serial driver is detached from it while it is held, and
    // given back at close().
    virtual bool open(const FtdiAddress& which) = 0;
    virtual const FtdiChipType& chip() const = 0;
    // Synchronous bit-bang with the pins of `outputs` driven (true), or the UART again (false).
    virtual bool setBitBang(bool on, std::uint8_t outputs) = 0;
    // The clock's rate: in bit-bang the chip clocks FtdiChipType::clockPerBaud bytes a second
    // for each baud, once the bit mode is set.
    virtual bool setBaudRate(int baud) = 0;
    virtual bool setLatencyTimer(int ms) = 0;
    // Drops what the chip holds of read-back.
    virtual bool purgeReceive() = 0;
    // Bytes taken, or -1: a write larger than the chip can hold while its read-back waits
    // stalls until the library's time-out, and fails.
    virtual int write(const std::uint8_t* data, int size) = 0;
    // Bytes read into `data`, up to `size`: what has come so far, maybe none (a USB transfer
    // ends short); -1 on an error.
    virtual int read(std::uint8_t* data, int size) = 0;
    // The kernel's driver given back, the chip let go: in the mode it is in (bit-bang stays
    // bit-bang unless setBitBang(false) came first). Harmless when closed.
    virtual void close() = 0;
    virtual std::string error() const = 0;
    // The bench's clock, ns: the system's for a real chip, a model's own.
    virtual std::int64_t nowNs() const;
    // Waits on that clock, ms.
    virtual void wait(double ms);
};

}  // namespace line
