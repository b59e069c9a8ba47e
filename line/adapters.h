#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace line {

// How a serial adapter's driver answers a CTS read.
enum class CtsReport {
    Fresh,     // asks the UART each time (a built-in port, or one USB transfer a read)
    Cached,    // from a modem status the adapter reports on its interrupt endpoint, which the
               // host polls: a read gives the level from some time before
    AlwaysOn,  // never reported: reads on whatever the line does (USB CDC ACM)
};

// What a break request (TXD held in space) does on the adapter.
enum class BreakKind {
    Real,       // TXD held for as long as asked
    Refused,    // the request fails (ENOTTY): TXD never moves
    Simulated,  // one NUL byte at the lowest baud rate: TXD low for a fixed time whatever was
                // asked, and switching the break off blocks until that byte has gone out
};

// Facts about one kind of serial adapter as the bench meets it: times as its Linux driver gives
// them, and what they mean for the bench. The simulated board plays these, and so does the fake
// UART of the tests; --list-ports and the probe name them.
struct AdapterProfile {
    const char* name;         // as --adapter takes it
    const char* drivers;      // Linux driver names, blank-separated
    const char* chip;         // for people
    int usbVendor;            // its USB vendor id; 0 where none
    std::int64_t lineCallNs;  // one DTR/RTS change or break request: on USB a control transfer
    CtsReport cts;
    std::int64_t ctsReadNs;    // one CTS read: a control transfer (fresh) or the driver's cache
    std::int64_t ctsPollNs;    // cached: how often the host polls the adapter's status
    std::int64_t ctsReportNs;  // cached: how late the adapter reports a change of its inputs
    BreakKind breakKind;
    // Simulated: the NUL byte goes out at this rate, TXD low for its start bit and eight data
    // bits, and switching the break off returns once this many bit times have passed since on.
    int breakBaud;
    int breakReleaseBits;
    const char* meaning;  // what it means for the bench, one line

    static constexpr int kBreakLowBits = 9;  // a NUL's start and data bits; its stop bit is high
    constexpr std::int64_t breakBitNs() const {
        return breakBaud > 0 ? 1'000'000'000 / breakBaud : 0;
    }
    // Simulated: how long TXD stays low, and how long after on switching it off returns.
    constexpr std::int64_t breakLowNs() const { return kBreakLowBits * breakBitNs(); }
    constexpr std::int64_t breakReleaseNs() const { return breakReleaseBits * breakBitNs(); }
};

// A built-in UART's line call takes a microsecond or two, nothing next to the bus's 0.2 ms
// steps; it counts as none here, so the simulated board keeps exact bus times on it.
inline constexpr std::array<AdapterProfile, 8> kAdapterProfiles{{
    {.name = "16550",
     .drivers = "serial8250 serial 8250_pci 8250_pnp",
     .chip = "built-in 16550-type UART",
     .usbVendor = 0,
     .lineCallNs = 0,
     .cts = CtsReport::Fresh,
     .ctsReadNs = 0,
     .ctsPollNs = 0,
     .ctsReportNs = 0,
     .breakKind = BreakKind::Real,
     .breakBaud = 0,
     .breakReleaseBits = 0,
     .meaning = "lines switch at once, CTS read as it stands, a real break: the bench at full "
                "speed"},
    {.name = "ftdi",
     .drivers = "ftdi_sio",
     .chip = "FTDI FT232",
     .usbVendor = 0x0403,
     .lineCallNs = 500'000,
     .cts = CtsReport::Fresh,
     .ctsReadNs = 500'000,
     .ctsPollNs = 0,
     .ctsReportNs = 0,
     .breakKind = BreakKind::Real,
     .breakBaud = 0,
     .breakReleaseBits = 0,
     .meaning = "every line call is a USB transfer, CTS asked fresh, a real break: works, "
                "slower (on Windows set its latency timer to 1 ms)"},
    // The FTDI driver on Windows may answer from the status the adapter sends at its latency
    // timer, 16 ms unless set lower in the Device Manager.
    {.name = "ftdi-latency16",
     .drivers = "",
     .chip = "FTDI FT232, 16 ms latency timer",
     .usbVendor = 0,
     .lineCallNs = 500'000,
     .cts = CtsReport::Cached,
     .ctsReadNs = 2'000,
     .ctsPollNs = 16'000'000,
     .ctsReportNs = 0,
     .breakKind = BreakKind::Real,
     .breakBaud = 0,
     .breakReleaseBits = 0,
     .meaning = "CTS from the status the adapter sends at its latency timer, up to 16 ms late: "
                "works, much slower; set the latency timer to 1 ms"},
    {.name = "cp210x",
     .drivers = "cp210x",
     .chip = "Silicon Labs CP210x",
     .usbVendor = 0x10c4,
     .lineCallNs = 500'000,
     .cts = CtsReport::Fresh,
     .ctsReadNs = 500'000,
     .ctsPollNs = 0,
     .ctsReportNs = 0,
     .breakKind = BreakKind::Real,
     .breakBaud = 0,
     .breakReleaseBits = 0,
     .meaning = "every line call is a USB transfer, CTS asked fresh, a real break: works, slower"},
    // Some CH340 variants have no break: the driver sends a NUL at its lowest rate, 46 baud,
    // instead, TXD low for 9 bits (196 ms), and waits 11 bit times (239 ms) from the start
    // before it lets go.
    {.name = "ch340",
     .drivers = "ch341-uart ch341",
     .chip = "WCH CH340/CH341",
     .usbVendor = 0x1a86,
     .lineCallNs = 600'000,
     .cts = CtsReport::Cached,
     .ctsReadNs = 2'000,
     .ctsPollNs = 1'000'000,
     .ctsReportNs = 1'000'000,
     .breakKind = BreakKind::Simulated,
     .breakBaud = 46,
     .breakReleaseBits = 11,
     .meaning = "CTS from a status the adapter reports, 1 to 2 ms late (the bench measures it and "
                "waits), some variants fake a break as a 196 ms pulse: works, slower"},
    {.name = "pl2303",
     .drivers = "pl2303",
     .chip = "Prolific PL2303",
     .usbVendor = 0x067b,
     .lineCallNs = 500'000,
     .cts = CtsReport::Cached,
     .ctsReadNs = 2'000,
     .ctsPollNs = 1'000'000,
     .ctsReportNs = 800'000,
     .breakKind = BreakKind::Real,
     .breakBaud = 0,
     .breakReleaseBits = 0,
     .meaning = "CTS from a status the adapter reports, 1 to 2 ms late (the bench measures it and "
                "waits); clones refuse a break, so TXD cannot reset the chip: works, slower"},
    {.name = "pl2303-clone",
     .drivers = "",
     .chip = "PL2303 clone without a break",
     .usbVendor = 0,
     .lineCallNs = 500'000,
     .cts = CtsReport::Cached,
     .ctsReadNs = 2'000,
     .ctsPollNs = 1'000'000,
     .ctsReportNs = 800'000,
     .breakKind = BreakKind::Refused,
     .breakBaud = 0,
     .breakReleaseBits = 0,
     .meaning = "CTS 1 to 2 ms late, and no break: TXD cannot reset the chip: works, slower"},
    {.name = "cdc-acm",
     .drivers = "cdc_acm",
     .chip = "USB CDC ACM device",
     .usbVendor = 0,
     .lineCallNs = 300'000,
     .cts = CtsReport::AlwaysOn,
     .ctsReadNs = 2'000,
     .ctsPollNs = 0,
     .ctsReportNs = 0,
     .breakKind = BreakKind::Real,
     .breakBaud = 0,
     .breakReleaseBits = 0,
     .meaning = "a microcontroller's USB serial port; it reports CTS on always, so the bench "
                "cannot read the bus: use a USB serial adapter with modem lines"},
}};

inline constexpr const AdapterProfile& kBuiltInUart = kAdapterProfiles[0];

// An FTDI chip run in synchronous bit-bang (line/ftdi_driver.h) instead of as a serial port: the
// program writes a whole transaction's pin states and reads the pins back afterwards. A line
// routine on its own is one byte and its read-back, a USB round trip each way.
inline constexpr AdapterProfile kFtdiBitBang{
    .name = "ftdi-sync",
    .drivers = "",
    .chip = "FTDI chip in synchronous bit-bang",
    .usbVendor = 0x0403,
    .lineCallNs = 1'000'000,
    .cts = CtsReport::Fresh,
    .ctsReadNs = 1'000'000,
    .ctsPollNs = 0,
    .ctsReportNs = 0,
    .breakKind = BreakKind::Real,
    .breakBaud = 0,
    .breakReleaseBits = 0,
    .meaning = "a whole transaction in a few USB transfers, the pins read by the chip itself: "
               "the bus at the chip's own pace"};

// The simulated board's bit-bang adapters, as --adapter names them, and the FTDI chip of each.
struct BitBangAdapter {
    const char* name;
    const char* chip;  // a name of line::kFtdiChips
};
inline constexpr BitBangAdapter kBitBangAdapters[] = {
    {"ftdi-sync", "FT232R"},       {"ft230x-sync", "FT230X"}, {"ft2232h-sync", "FT2232H"},
    {"ft4232h-sync", "FT4232H"}, {"ft232h-sync", "FT232H"},
};
constexpr const BitBangAdapter* bitBangAdapterNamed(std::string_view name) {
    for (const BitBangAdapter& a : kBitBangAdapters) {
        if (name == a.name) return &a;
    }
    return nullptr;
}

constexpr const AdapterProfile* adapterNamed(std::string_view name) {
    for (const AdapterProfile& p : kAdapterProfiles) {
        if (name == p.name) return &p;
    }
    return nullptr;
}

// The profile of a Linux driver ("ch341-uart"), the first that names it; nullptr for none.
constexpr const AdapterProfile* adapterOfDriver(std::string_view driver) {
    if (driver.empty()) return nullptr;
    for (const AdapterProfile& p : kAdapterProfiles) {
        std::string_view names = p.drivers;
        while (!names.empty()) {
            const std::size_t blank = names.find(' ');
            if (names.substr(0, blank) == driver) return &p;
            names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
        }
    }
    return nullptr;
}

// The profile of a USB vendor id (where no driver name is to be had, as on Windows).
constexpr const AdapterProfile* adapterOfUsbVendor(int vendor) {
    for (const AdapterProfile& p : kAdapterProfiles) {
        if (vendor != 0 && p.usbVendor == vendor) return &p;
    }
    return nullptr;
}

}  // namespace line
