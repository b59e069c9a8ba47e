// A stand-in for FTDI's driver library (FTD2XX.DLL) for the tests under Wine, built from the
// simulated board's model of the chip: the documented calls the bench makes, on an FT232R whose
// serial number the library gives as BENCHSIM, its board in real time (the program's waits are
// the system's). No kinder than the library: FT_Read waits for all it is asked up to its
// time-out, a write larger than the chip can hold stalls and fails, a chip opened twice refuses.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "sim/ftdi_chip.h"
#include "sim/sim_board.h"

namespace {

constexpr unsigned long kOk = 0;
constexpr unsigned long kInvalidHandle = 1;
constexpr unsigned long kDeviceNotFound = 2;
constexpr unsigned long kDeviceNotOpened = 3;
constexpr unsigned long kIoError = 4;
constexpr unsigned long kOpenBySerialNumber = 1;
constexpr unsigned long kDevice232R = 5;

struct StandIn {
    static sim::BoardConfig realTime() {
        sim::BoardConfig c;
        c.clock = sim::SimClock::Mode::RealTime;
        return c;
    }
    sim::SimBoard board{realTime()};
    sim::FtdiChipModel chip{board, line::kFtdiChips[0]};
    bool open = false;
    unsigned long readTimeoutMs = 0;  // 0: wait as long as it takes, as the library does
    std::deque<std::uint8_t> received;
    std::string calls;  // the model's, for the test: one line each
};

StandIn& standIn() {
    static StandIn s;
    return s;
}

// The one chip's handle: any address the program cannot mistake for another.
int handleMark;
void* const kHandle = &handleMark;

bool mine(void* h) {
    return h == kHandle && standIn().open;
}

}  // namespace

extern "C" {

__declspec(dllexport) unsigned long WINAPI FT_OpenEx(void* arg, unsigned long flags, void** h) {
    StandIn& s = standIn();
    if (flags != kOpenBySerialNumber ||
        std::strcmp(static_cast<const char*>(arg), "BENCHSIM") != 0) {
        return kDeviceNotFound;
    }
    if (s.open || !s.chip.open({"BENCHSIM", "", 0})) return kDeviceNotOpened;
    s.open = true;
    s.received.clear();
    *h = kHandle;
    return kOk;
}

__declspec(dllexport) unsigned long WINAPI FT_Close(void* h) {
    if (!mine(h)) return kInvalidHandle;
    standIn().chip.close();
    standIn().open = false;
    return kOk;
}

__declspec(dllexport) unsigned long WINAPI
    FT_GetDeviceInfo(void* h, unsigned long* type, unsigned long* id, char* serial,
                     char* description, void*) {
    if (!mine(h)) return kInvalidHandle;
    *type = kDevice232R;
    *id = 0x04036001;
    std::strcpy(serial, "BENCHSIM");
    std::strcpy(description, "FT232R USB UART");
    return kOk;
}

__declspec(dllexport) unsigned long WINAPI
    FT_SetBitMode(void* h, unsigned char mask, unsigned char mode) {
    if (!mine(h)) return kInvalidHandle;
    return standIn().chip.setBitBang(mode == 0x04, mask) ? kOk : kIoError;
}

__declspec(dllexport) unsigned long WINAPI FT_SetBaudRate(void* h, unsigned long baud) {
    if (!mine(h)) return kInvalidHandle;
    return standIn().chip.setBaudRate(static_cast<int>(baud)) ? kOk : kIoError;
}

__declspec(dllexport) unsigned long WINAPI FT_SetLatencyTimer(void* h, unsigned char ms) {
    if (!mine(h)) return kInvalidHandle;
    return standIn().chip.setLatencyTimer(ms) ? kOk : kIoError;
}

__declspec(dllexport) unsigned long WINAPI
    FT_SetTimeouts(void* h, unsigned long readMs, unsigned long) {
    if (!mine(h)) return kInvalidHandle;
    standIn().readTimeoutMs = readMs;
    return kOk;
}

__declspec(dllexport) unsigned long WINAPI FT_Purge(void* h, unsigned long mask) {
    if (!mine(h)) return kInvalidHandle;
    if ((mask & 1) != 0) standIn().received.clear();
    return (mask & 1) == 0 || standIn().chip.purgeReceive() ? kOk : kIoError;
}

__declspec(dllexport) unsigned long WINAPI
    FT_Write(void* h, void* data, unsigned long size, unsigned long* written) {
    if (!mine(h)) return kInvalidHandle;
    const int n =
        standIn().chip.write(static_cast<const std::uint8_t*>(data), static_cast<int>(size));
    if (n < 0) return kIoError;
    *written = static_cast<unsigned long>(n);
    return kOk;
}

__declspec(dllexport) unsigned long WINAPI
    FT_Read(void* h, void* data, unsigned long size, unsigned long* got) {
    if (!mine(h)) return kInvalidHandle;
    StandIn& s = standIn();
    const std::int64_t until =
        s.board.nowNs() +
        static_cast<std::int64_t>(s.readTimeoutMs ? s.readTimeoutMs : 60'000) * 1'000'000;
    while (s.received.size() < size && s.board.nowNs() < until) {
        std::uint8_t packet[512];
        const int n = s.chip.read(packet, sizeof packet);
        if (n < 0) return kIoError;
        s.received.insert(s.received.end(), packet, packet + n);
    }
    const std::size_t n = std::min<std::size_t>(size, s.received.size());
    for (std::size_t i = 0; i < n; ++i) {
        static_cast<std::uint8_t*>(data)[i] = s.received.front();
        s.received.pop_front();
    }
    *got = static_cast<unsigned long>(n);
    return kOk;
}

// Not the library's: what the program asked of the chip, one call a line, for the test.
__declspec(dllexport) const char* StandInCalls() {
    StandIn& s = standIn();
    s.calls.clear();
    for (const std::string& c : s.chip.calls()) s.calls += c + "\n";
    return s.calls.c_str();
}

__declspec(dllexport) bool StandInInBitBang() {
    return standIn().chip.inBitBang();
}

}  // extern "C"
