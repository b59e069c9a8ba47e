#pragma once

#include <cstdint>

// Bus addresses, command bytes, arguments and property numbers of the SI4735 as this bench uses
// them, laid out so they can be held against the chip's programming guide.
namespace receiver::si4735 {

// The chip's 7-bit bus address with its SEN pin low, as the bench wires it, and with SEN high.
// People read these, as i2cdetect prints them.
inline constexpr int kAddress = 0x11;
inline constexpr int kSenHighAddress = 0x63;

// The address byte on the wire: the 7-bit address with the R/W bit appended (0 write, 1 read).
constexpr int writeByteOf(int address) {
    return address << 1;
}
constexpr int readByteOf(int address) {
    return address << 1 | 1;
}
inline constexpr int kWriteAddress = writeByteOf(kAddress);  // 0x22
inline constexpr int kReadAddress = readByteOf(kAddress);    // 0x23

// Command bytes.
inline constexpr int POWER_UP = 0x01;
inline constexpr int GET_REV = 0x10;
inline constexpr int POWER_DOWN = 0x11;
inline constexpr int SET_PROPERTY = 0x12;
inline constexpr int GET_PROPERTY = 0x13;
inline constexpr int GET_INT_STATUS = 0x14;
inline constexpr int FM_TUNE_FREQ = 0x20;
inline constexpr int FM_SEEK_START = 0x21;
inline constexpr int FM_TUNE_STATUS = 0x22;
inline constexpr int FM_RSQ_STATUS = 0x23;
inline constexpr int FM_RDS_STATUS = 0x24;
inline constexpr int FM_AGC_OVERRIDE = 0x28;
inline constexpr int AM_TUNE_FREQ = 0x40;
inline constexpr int AM_SEEK_START = 0x41;
inline constexpr int AM_TUNE_STATUS = 0x42;
inline constexpr int AM_RSQ_STATUS = 0x43;
inline constexpr int AM_AGC_OVERRIDE = 0x48;
inline constexpr int GPIO_CTL = 0x80;
inline constexpr int GPIO_SET = 0x81;

// POWER_UP arguments: ARG1 = crystal oscillator enabled + function, ARG2 = analog audio out.
inline constexpr int kPowerUpFm = 0x10;
inline constexpr int kPowerUpAm = 0x11;
inline constexpr int kAnalogAudioOut = 0x05;

// Seek argument: SEEKUP, no WRAP.
inline constexpr int kSeekUpNoWrap = 0x08;
// Tune status argument: INTACK (clear STCINT) | CANCEL (stop a running seek).
inline constexpr int kTuneStatusAckCancel = 0x03;
// RSQ status argument: no INTACK.
inline constexpr int kRsqNoAck = 0x00;

// Reply lengths: the bytes that follow the status byte (a read is one byte longer).
inline constexpr int kIntStatusReplyBytes = 0;
inline constexpr int kTuneStatusReplyBytes = 7;  // FM_ and AM_TUNE_STATUS
inline constexpr int kRsqStatusReplyBytes = 5;   // AM_ and FM_RSQ_STATUS: through the SNR
inline constexpr int kRsqLevelReplyBytes = 4;    // the same through the RSSI
// FM_RSQ_STATUS RESP3: the stereo pilot.
inline constexpr int kRsqPilot = 0x80;
inline constexpr int kRevReplyBytes = 8;
inline constexpr int kGetPropertyReplyBytes = 3;  // reserved, value high, value low
inline constexpr int kRdsStatusReplyBytes = 12;   // FM_RDS_STATUS: flags, FIFO, blocks A-D, BLE
// The longest reply of the programming guide, FM_RDS_STATUS's.
inline constexpr int kLongestReplyBytes = kRdsStatusReplyBytes;
// What a bus tool may read after the status: past the longest reply, to see what a chip sends
// beyond it.
inline constexpr int kMaxReadAfterStatus = 15;

// Waits, ms. POWER_UP is the chip's slowest command: the programming guide gives it 110 ms to
// CTS. The band starts wait a fixed 250 ms after it, with room for the crystal to come up; a wait
// that polls for CTS allows 1 s, with room for a slow adapter's status reads as well (and
// PollBound's three polls after the slowest command can have ended).
inline constexpr double kSlowestCommandMs = 110;
inline constexpr double kPropertyMs = 10;  // SET_PROPERTY until CTS
inline constexpr double kPowerUpMs = 250;
inline constexpr double kClearToSendBoundMs = 1000;

// AGC override arguments: AGCDIS (0: the chip's own AGC), then the gain index, 0 the highest
// gain; the lowest FM's 26, AM's 37.
inline constexpr int kAgcLowestGainFm = 26;
inline constexpr int kAgcLowestGainAm = 37;

// Properties the bench writes.
// FM de-emphasis: 1 is 50 us, 2 is 75 us (the power-up choice); the chip has no "off".
inline constexpr int PROP_FM_DEEMPHASIS = 0x1100;
inline constexpr int kDeemphasis50Us = 1;
inline constexpr int kDeemphasis75Us = 2;
// FM channel filter (firmware that has it): 0 automatic, 1..4 110, 84, 60, 40 kHz.
inline constexpr int PROP_FM_CHANNEL_FILTER = 0x1102;
// The stereo blend's thresholds, dBuV: full stereo at or above the first, mono at or below the
// second; both at 127: mono always.
inline constexpr int PROP_FM_BLEND_STEREO_THRESHOLD = 0x1105;
inline constexpr int PROP_FM_BLEND_MONO_THRESHOLD = 0x1106;
inline constexpr int kBlendStereoPowerUp = 49;
inline constexpr int kBlendMonoPowerUp = 30;
inline constexpr int kBlendMonoAlways = 127;
inline constexpr int PROP_AM_CHANNEL_FILTER = 0x3102;
// A channel filter's bandwidth, Hz, and the value of the property that selects it.
struct ChannelFilter {
    int hz;
    int value;
};
inline constexpr int kFmChannelFilterAuto = 0;
inline constexpr ChannelFilter kFmChannelFilters[] = {
    {110000, 1}, {84000, 2}, {60000, 3}, {40000, 4}};
// AM_CHANNEL_FILTER's AMCHFILT, 2 kHz at power-up.
inline constexpr ChannelFilter kAmChannelFilters[] = {{6000, 0}, {4000, 1}, {3000, 2}, {2000, 3},
                                                      {1000, 4}, {1800, 5}, {2500, 6}};
inline constexpr int kAmChannelFilterPowerUp = 3;
inline constexpr int PROP_AM_SOFT_MUTE_SNR_THRESHOLD = 0x3303;
inline constexpr int PROP_AM_SEEK_FREQ_SPACING = 0x3402;
inline constexpr int PROP_AM_SEEK_SNR_THRESHOLD = 0x3403;
inline constexpr int PROP_AM_SEEK_RSSI_THRESHOLD = 0x3404;
inline constexpr int PROP_RX_VOLUME = 0x4000;
inline constexpr int kVolumeFull = 63;  // RX_VOLUME runs from 0 (silent) to 63
inline constexpr int PROP_RX_HARD_MUTE = 0x4001;
inline constexpr int kHardMuteBoth = 3;  // left and right
// RDS (FM only): the interrupt sources, the FIFO fill that raises RDSRECV, and the configuration
// (bit 0 RDSEN; bits 15:8 BLETHA..BLETHD, the worst error level of each block let into the
// FIFO).
inline constexpr int PROP_FM_RDS_INT_SOURCE = 0x1500;
inline constexpr int PROP_FM_RDS_INT_FIFO_COUNT = 0x1501;
inline constexpr int PROP_FM_RDS_CONFIG = 0x1502;
inline constexpr int kRdsEnable = 0x0001;
inline constexpr int kRdsLetEveryBlockIn = 0xFF00;  // BLETHA..D 3: the decoder sorts them

// FM_RDS_STATUS argument bits: INTACK clears the RDS interrupts (and GRPLOST), MTFIFO empties
// the FIFO, STATUSONLY reports without taking a group from it.
inline constexpr int kRdsIntAck = 0x01;
inline constexpr int kRdsEmptyFifo = 0x02;
inline constexpr int kRdsStatusOnly = 0x04;
// FM_RDS_STATUS RESP1: the RDS interrupts since the last INTACK.
inline constexpr int kRdsSyncLostInt = 0x02;

// Status byte bits.
inline constexpr int kStatusCts = 0x80;     // clear to send the next command
inline constexpr int kStatusErr = 0x40;     // the last command was not taken
inline constexpr int kStatusRsqInt = 0x08;  // received signal quality interrupt
inline constexpr int kStatusRdsInt = 0x04;
inline constexpr int kStatusAsqInt = 0x02;  // audio signal quality (FM)
inline constexpr int kStatusStcInt = 0x01;  // seek or tune complete

}  // namespace receiver::si4735
