/*
 * Drives an FTDI chip's pins in synchronous bit-bang mode through FTDI's Windows library, whose
 * calls are looked up at run time and kept in one table that all driver objects share. open()
 * comes first: it drops what was held, tries the names the serial number may go by, and keeps the
 * handle only once the chip's type is known and its time-outs are set. From then on a non-null
 * handle_ is what the settings and transfers test before they touch the library. Their statuses go
 * through check(), which leaves the text of a failure for error().
 */
#include "serial/ftd2xx_driver.h"

#include <windows.h>

#include <vector>

namespace serial {
namespace {

// The library's types as its documentation gives them: FT_HANDLE, FT_STATUS (FT_OK is 0).
using Handle = void*;
using Status = unsigned long;
constexpr Status kOk = 0;
constexpr unsigned long kOpenBySerialNumber = 1;
constexpr unsigned char kModeReset = 0x00;
constexpr unsigned char kModeSyncBitBang = 0x04;
constexpr unsigned long kPurgeReceive = 1;
// Reads and writes that bring nothing give up after this long, ms: a chip gone quiet.
constexpr unsigned long kTransferTimeoutMs = 1000;

}  // namespace

// No header checks these signatures, so each has to match the library's own by hand. WINAPI is
// part of that: in a 32-bit build the callee clears the stack, and a pointer without it would
// leave the stack wrong after the call.
struct Ftd2xxDriver::Library {
    Status(WINAPI* openEx)(void* name, unsigned long flags, Handle* handle);
    Status(WINAPI* close)(Handle);
    Status(WINAPI* setBitMode)(Handle, unsigned char mask, unsigned char mode);
    Status(WINAPI* setBaudRate)(Handle, unsigned long baud);
    Status(WINAPI* setLatencyTimer)(Handle, unsigned char ms);
    Status(WINAPI* setTimeouts)(Handle, unsigned long readMs, unsigned long writeMs);
    Status(WINAPI* purge)(Handle, unsigned long mask);
    Status(WINAPI* write)(Handle, void* data, unsigned long size, unsigned long* written);
    Status(WINAPI* read)(Handle, void* data, unsigned long size, unsigned long* got);
    Status(WINAPI* getDeviceInfo)(Handle, unsigned long* type, unsigned long* id, char* serial,
                                  char* description, void* reserved);
};

namespace {

// F is deduced from the table's field, so the address is cast to that field's own signature. A
// missing name stores null and returns false.
template <typename F>
bool find(HMODULE module, const char* name, F& f) {
    // Through the generic function pointer type, which converts to any other without a warning.
    f = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    return f != nullptr;
}

}  // namespace

// The static's initialiser runs once a process, so a failed load is remembered and not tried
// again. The module is never freed after success, because the table's pointers lead into it. `why`
// is overwritten on each call, with an empty text when the library is there.
const Ftd2xxDriver::Library* Ftd2xxDriver::library(std::string& why) {
    static std::string failure;
    static const Library* loaded = []() -> const Library* {
        const HMODULE m = LoadLibraryW(L"ftd2xx.dll");
        if (!m) {
            failure = "no FTD2XX.DLL (FTDI's driver library, installed with the adapter's driver)";
            return nullptr;
        }
        static Library l{};
        // The chain stops at the first missing name and leaves the later fields null, so the table
        // is handed out only when all were found.
        const bool all = find(m, "FT_OpenEx", l.openEx) && find(m, "FT_Close", l.close) &&
                         find(m, "FT_SetBitMode", l.setBitMode) &&
                         find(m, "FT_SetBaudRate", l.setBaudRate) &&
                         find(m, "FT_SetLatencyTimer", l.setLatencyTimer) &&
                         find(m, "FT_SetTimeouts", l.setTimeouts) && find(m, "FT_Purge", l.purge) &&
                         find(m, "FT_Write", l.write) && find(m, "FT_Read", l.read) &&
                         find(m, "FT_GetDeviceInfo", l.getDeviceInfo);
        if (!all) {
            failure = "FTD2XX.DLL lacks a call the bench needs (an old driver?)";
            return nullptr;
        }
        return &l;
    }();
    why = failure;
    return loaded;
}

namespace {

// The library's FT_DEVICE codes of the chips with synchronous bit-bang; null for the others
// (FT232BM, FT232AM, FT100AX, unknown).
const line::FtdiChipType* chipOfType(unsigned long type) {
    const char* name = nullptr;
    switch (type) {
        case 4:
            name = "FT2232D";
            break;  // FT_DEVICE_2232C: the C and D
        case 5:
            name = "FT232R";
            break;
        case 6:
            name = "FT2232H";
            break;
        case 7:
            name = "FT4232H";
            break;
        case 8:
            name = "FT232H";
            break;
        case 9:
            name = "FT230X";
            break;  // FT_DEVICE_X_SERIES
        default:
            return nullptr;
    }
    // The name has to match an entry of the line code's chip table. open() treats a null from this
    // lookup like an unsupported type.
    return line::ftdiChipNamed(name);
}

// Codes without a wording keep their number: 18 becomes "FT_STATUS 18".
std::string statusText(Status s) {
    switch (s) {
        case 1:
            return "invalid handle";
        case 2:
            return "device not found";
        case 3:
            return "device not opened (another program holds its COM port?)";
        case 4:
            return "I/O error (the adapter gone?)";
        case 5:
            return "insufficient resources";
        case 6:
            return "invalid parameter";
        case 7:
            return "invalid baud rate";
        default:
            return "FT_STATUS " + std::to_string(s);
    }
}

}  // namespace

bool Ftd2xxDriver::available(std::string& why) {
    return library(why) != nullptr;
}

// A missing library does not fail the construction: lib_ stays null, and open() reports the
// reason.
Ftd2xxDriver::Ftd2xxDriver() {
    std::string why;
    lib_ = library(why);
}

Ftd2xxDriver::~Ftd2xxDriver() {
    close();
}

// Success leaves error_ alone, so it keeps the last failure until the next open() clears it. A
// status of 4 from a write gives "writing: I/O error (the adapter gone?)".
bool Ftd2xxDriver::check(unsigned long status, const char* what) {
    if (status == kOk) return true;
    error_ = std::string(what) + ": " + statusText(status);
    return false;
}

bool Ftd2xxDriver::open(const line::FtdiAddress& which) {
    close();
    error_.clear();
    if (!lib_) {
        library(error_);
        return false;
    }
    if (which.serial.empty()) {
        error_ = "on Windows a chip is named by its serial number (--list-ports)";
        return false;
    }
    // The library names a multi-port chip's ports by a letter after the chip's serial number;
    // Windows' device instance (what a COM port's serial number comes from) adds an A to a
    // one-port chip's too.
    std::vector<std::string> names;
    // Port 1 of serial number FT12 becomes "FT12B", port 2 "FT12C".
    if (which.usbInterface > 0) {
        names = {which.serial + static_cast<char>('A' + which.usbInterface)};
    } else {
        // The number as given goes first, so an exact match wins over the guesses. FT12A is tried
        // as FT12A, FT12AA and then FT12; the size test keeps a lone "A" from becoming an empty
        // name.
        names = {which.serial, which.serial + "A"};
        if (which.serial.size() > 1 && which.serial.back() == 'A') {
            names.push_back(which.serial.substr(0, which.serial.size() - 1));
        }
    }
    Status s = 2;
    for (std::string& name : names) {
        s = lib_->openEx(name.data(), kOpenBySerialNumber, &handle_);
        if (s == kOk) break;
        // handle_ must be null after a failed try, since non-null means open everywhere else. If
        // no name works, the status of the last one is reported.
        handle_ = nullptr;
    }
    if (!check(s, "opening the chip")) return false;
    // 3 is a type chipOfType() refuses, so it cannot pass for a usable chip.
    unsigned long type = 3;
    unsigned long id = 0;
    char serial[64] = {};
    char description[128] = {};
    const line::FtdiChipType* chip = nullptr;
    if (lib_->getDeviceInfo(handle_, &type, &id, serial, description, nullptr) == kOk) {
        chip = chipOfType(type);
    }
    if (!chip) {
        close();
        error_ = "a chip without synchronous bit-bang";
        return false;
    }
    // Set only for an accepted type; chip() keeps returning it after close().
    chip_ = chip;
    if (!check(lib_->setTimeouts(handle_, kTransferTimeoutMs, kTransferTimeoutMs),
               "setting the time-outs")) {
        close();
        return false;
    }
    return true;
}

bool Ftd2xxDriver::setBitBang(bool on, std::uint8_t outputs) {
    // Switching off passes a mask of 0, which makes every pin an input, along with the reset mode.
    // Without a handle the result is false and error_ is unchanged.
    return handle_ &&
           check(lib_->setBitMode(handle_, on ? outputs : 0, on ? kModeSyncBitBang : kModeReset),
                 "setting the bit mode");
}

bool Ftd2xxDriver::setBaudRate(int baud) {
    return handle_ &&
           check(lib_->setBaudRate(handle_, static_cast<unsigned long>(baud)), "setting the clock");
}

bool Ftd2xxDriver::setLatencyTimer(int ms) {
    // The library takes a single byte, so ms has to fit in 0..255.
    return handle_ && check(lib_->setLatencyTimer(handle_, static_cast<unsigned char>(ms)),
                            "setting the latency timer");
}

bool Ftd2xxDriver::purgeReceive() {
    // Only the receive side is dropped. In synchronous bit-bang each byte written brings one read
    // back, so leftovers would shift later read-back against its writes.
    return handle_ && check(lib_->purge(handle_, kPurgeReceive), "dropping old read-back");
}

int Ftd2xxDriver::write(const std::uint8_t* data, int size) {
    unsigned long written = 0;
    // The cast only meets the library's non-const parameter. The count returned can be below
    // `size`, so the caller has to compare them; -1 means no handle or a failed call.
    if (!handle_ || !check(lib_->write(handle_, const_cast<std::uint8_t*>(data),
                                       static_cast<unsigned long>(size), &written),
                           "writing")) {
        return -1;
    }
    return static_cast<int>(written);
}

int Ftd2xxDriver::read(std::uint8_t* data, int size) {
    // The library waits for all that is asked, up to its time-out: what came by then.
    unsigned long got = 0;
    // A time-out is not a failure here: it returns the bytes that came, possibly 0.
    if (!handle_ ||
        !check(lib_->read(handle_, data, static_cast<unsigned long>(size), &got), "reading")) {
        return -1;
    }
    return static_cast<int>(got);
}

void Ftd2xxDriver::close() {
    // Makes repeated calls harmless, as from open() and then the destructor. It also covers a null
    // lib_, since a handle only ever comes through lib_.
    if (!handle_) return;
    lib_->close(handle_);
    handle_ = nullptr;
}

}  // namespace serial
