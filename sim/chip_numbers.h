/*
 * Named command codes, status masks and property numbers for the chip model, compile-time
 * constants that chip_tuning.cpp brings in with a using directive. Commands and properties are
 * int, as the code comparing them is; the status masks are bytes with one bit each, so several can
 * share one status byte.
 */
#pragma once

#include <cstdint>

// The chip's own numbers as the programming guide gives them. The board keeps its own copy, so
// that it checks the receiver layer instead of echoing it.
namespace sim::chip {

// Command bytes.
inline constexpr int POWER_UP = 0x01;
inline constexpr int GET_REV = 0x10;
inline constexpr int POWER_DOWN = 0x11;
inline constexpr int SET_PROPERTY = 0x12;
inline constexpr int GET_PROPERTY = 0x13;
inline constexpr int GET_INT_STATUS = 0x14;
// The AM tuning commands below lie 0x20 above their FM counterparts, so 0x21 seeks in FM and 0x41
// in AM. executeTuning refuses one sent in the other band.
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

// Status byte.
inline constexpr std::uint8_t kCts = 0x80;
inline constexpr std::uint8_t kErr = 0x40;
inline constexpr std::uint8_t kRdsInt = 0x04;
inline constexpr std::uint8_t kStcInt = 0x01;

// Properties.
inline constexpr int FM_BLEND_STEREO_THRESHOLD = 0x1105;
// Between the two thresholds rsqStatus scales the blend linearly: with mono at 30 and stereo at
// 49, 40 dBuV gives 100 * 10 / 19 = 52.
inline constexpr int FM_BLEND_MONO_THRESHOLD = 0x1106;
inline constexpr int FM_SEEK_BAND_BOTTOM = 0x1400;
inline constexpr int FM_SEEK_BAND_TOP = 0x1401;
inline constexpr int FM_SEEK_FREQ_SPACING = 0x1402;
inline constexpr int FM_SEEK_TUNE_SNR_THRESHOLD = 0x1403;
inline constexpr int FM_SEEK_TUNE_RSSI_THRESHOLD = 0x1404;
inline constexpr int FM_RDS_INT_SOURCE = 0x1500;
inline constexpr int FM_RDS_INT_FIFO_COUNT = 0x1501;
inline constexpr int FM_RDS_CONFIG = 0x1502;
inline constexpr int AM_CHANNEL_FILTER = 0x3102;
inline constexpr int AM_SOFT_MUTE_SNR_THRESHOLD = 0x3303;
inline constexpr int AM_SEEK_BAND_BOTTOM = 0x3400;
inline constexpr int AM_SEEK_BAND_TOP = 0x3401;
inline constexpr int AM_SEEK_FREQ_SPACING = 0x3402;
inline constexpr int AM_SEEK_SNR_THRESHOLD = 0x3403;
inline constexpr int AM_SEEK_RSSI_THRESHOLD = 0x3404;
inline constexpr int RX_VOLUME = 0x4000;

}  // namespace sim::chip
