/*
 * Holds the data that lets one chip model serve both FM and AM: a record per band with its
 * commands, range, property numbers and member pointers, and the property values a power-up starts
 * from. ChipModel picks the record by its state and reads everything band-specific through it. The
 * property table holds both bands' entries at once, so a lookup there has to be paired with
 * propertyInFunction to tell whether the running function has the property.
 */
#include "sim/chip_band.h"

#include "sim/chip_model.h"
#include "sim/chip_numbers.h"

namespace sim {

using namespace chip;

// Frequencies here are in units of 10 kHz, so 6400 to 10800 is 64 to 108 MHz. The initializers
// must stay in the order of ChipBand's fields. The last two are pointers to members, applied to a
// ChipTiming and a BandModel; a call through the signal pointer must pass the time, since default
// arguments don't carry over.
const ChipBand kFmBand{
    .fm = true,
    .tuneFreq = FM_TUNE_FREQ,
    .seekStart = FM_SEEK_START,
    .tuneStatus = FM_TUNE_STATUS,
    .rsqStatus = FM_RSQ_STATUS,
    .minFreq = 6400,
    .maxFreq = 10800,
    .kHzPerUnit = 10,
    .seekBottom = FM_SEEK_BAND_BOTTOM,
    .seekTop = FM_SEEK_BAND_TOP,
    .spacing = FM_SEEK_FREQ_SPACING,
    .snrThreshold = FM_SEEK_TUNE_SNR_THRESHOLD,
    .rssiThreshold = FM_SEEK_TUNE_RSSI_THRESHOLD,
    .channelNs = &ChipTiming::fmChannelNs,
    .signal = &BandModel::fm,
};

// Frequencies here are in kHz, so one range of 149 to 23000 spans long, medium and short wave.
const ChipBand kAmBand{
    .fm = false,
    .tuneFreq = AM_TUNE_FREQ,
    .seekStart = AM_SEEK_START,
    .tuneStatus = AM_TUNE_STATUS,
    .rsqStatus = AM_RSQ_STATUS,
    .minFreq = 149,
    .maxFreq = 23000,
    .kHzPerUnit = 1,
    .seekBottom = AM_SEEK_BAND_BOTTOM,
    .seekTop = AM_SEEK_BAND_TOP,
    .spacing = AM_SEEK_FREQ_SPACING,
    .snrThreshold = AM_SEEK_SNR_THRESHOLD,
    .rssiThreshold = AM_SEEK_RSSI_THRESHOLD,
    .channelNs = &ChipTiming::amChannelNs,
    .signal = &BandModel::am,
};

// Built once and shared read-only; ChipModel works on its own copy. Every property a ChipBand
// names needs an entry, because ChipModel dereferences those lookups without a check. The seek
// bottom also serves as the frequency after power-up: 8750 (87.5 MHz) on FM, 520 kHz on AM.
const std::map<int, int>& defaultProperties() {
    // The chip's reset values of its common properties; FM's (0x1xxx) and AM's (0x3xxx) exist
    // only while the chip runs that function.
    static const std::map<int, int> properties{
        {0x0001, 0x0000},  // GPO_IEN
        {0x0102, 0x0000},  // DIGITAL_OUTPUT_FORMAT
        {0x0104, 0x0000},  // DIGITAL_OUTPUT_SAMPLE_RATE
        {0x0201, 32768},   // REFCLK_FREQ, Hz
        {0x0202, 0x0001},  // REFCLK_PRESCALE
        {0x1100, 0x0002},  // FM_DEEMPHASIS: 75 us
        {0x1105, 49},      // FM_BLEND_STEREO_THRESHOLD, dBuV
        {0x1106, 30},      // FM_BLEND_MONO_THRESHOLD, dBuV
        {0x1107, 0x0000},  // FM_ANTENNA_INPUT
        {0x1108, 30},      // FM_MAX_TUNE_ERROR, kHz
        {0x1200, 0x0000},  // FM_RSQ_INT_SOURCE
        {0x1201, 127},     // FM_RSQ_SNR_HI_THRESHOLD
        {0x1202, 0},       // FM_RSQ_SNR_LO_THRESHOLD
        {0x1203, 127},     // FM_RSQ_RSSI_HI_THRESHOLD
        {0x1204, 0},       // FM_RSQ_RSSI_LO_THRESHOLD
        {0x1205, 127},     // FM_RSQ_MULTIPATH_HI_THRESHOLD
        {0x1206, 0},       // FM_RSQ_MULTIPATH_LO_THRESHOLD
        {0x1207, 0x0081},  // FM_RSQ_BLEND_THRESHOLD
        {0x1300, 64},      // FM_SOFT_MUTE_RATE
        {0x1301, 2},       // FM_SOFT_MUTE_SLOPE
        {0x1302, 16},      // FM_SOFT_MUTE_MAX_ATTENUATION, dB
        {0x1303, 4},       // FM_SOFT_MUTE_SNR_THRESHOLD, dB
        {0x1304, 0x2000},  // FM_SOFT_MUTE_RELEASE_RATE
        {0x1305, 0x2000},  // FM_SOFT_MUTE_ATTACK_RATE
        {FM_SEEK_BAND_BOTTOM, 8750},
        {FM_SEEK_BAND_TOP, 10790},
        {FM_SEEK_FREQ_SPACING, 10},
        {FM_SEEK_TUNE_SNR_THRESHOLD, 3},
        {FM_SEEK_TUNE_RSSI_THRESHOLD, 20},
        {0x1500, 0x0000},  // RDS_INT_SOURCE
        {0x1501, 0x0000},  // RDS_INT_FIFO_COUNT
        {0x1502, 0x0000},  // RDS_CONFIG
        {0x1503, 0x1111},  // RDS_CONFIDENCE
        {0x3100, 0x0000},  // AM_DEEMPHASIS
        {AM_CHANNEL_FILTER, 3},
        {0x3103, 0x1543},  // AM_AUTOMATIC_VOLUME_CONTROL_MAX_GAIN
        {0x3200, 0x0000},  // AM_RSQ_INTERRUPTS
        {0x3201, 127},     // AM_RSQ_SNR_HIGH_THRESHOLD
        {0x3202, 0},       // AM_RSQ_SNR_LOW_THRESHOLD
        {0x3203, 127},     // AM_RSQ_RSSI_HIGH_THRESHOLD
        {0x3204, 0},       // AM_RSQ_RSSI_LOW_THRESHOLD
        {0x3300, 64},      // AM_SOFT_MUTE_RATE
        {0x3301, 2},       // AM_SOFT_MUTE_SLOPE
        {0x3302, 16},      // AM_SOFT_MUTE_MAX_ATTENUATION, dB
        {AM_SOFT_MUTE_SNR_THRESHOLD, 10},
        {0x3304, 0x2000},  // AM_SOFT_MUTE_RELEASE_RATE
        {0x3305, 0x1078},  // AM_SOFT_MUTE_ATTACK_RATE
        {AM_SEEK_BAND_BOTTOM, 520},
        {AM_SEEK_BAND_TOP, 1710},
        {AM_SEEK_FREQ_SPACING, 10},
        {AM_SEEK_SNR_THRESHOLD, 5},
        {AM_SEEK_RSSI_THRESHOLD, 25},
        {RX_VOLUME, 63},
        {0x4001, 0x0000},  // RX_HARD_MUTE
    };
    return properties;
}

bool propertyInFunction(int number, bool fm) {
    // The top hex digit is the group: 0x1105 gives 1 (FM), 0x3302 gives 3 (AM), while 0x0201 and
    // 0x4001 give 0 and 4, which both functions have. Whether the number exists at all is a
    // separate lookup.
    const int group = number >> 12;
    if (group == 0x1) return fm;
    if (group == 0x3) return !fm;
    return true;
}

}  // namespace sim
