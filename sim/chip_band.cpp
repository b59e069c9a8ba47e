#include "sim/chip_band.h"

#include "sim/chip_model.h"
#include "sim/chip_numbers.h"

namespace sim {

using namespace chip;

const ChipBand kFmBand{
    .fm = true,
    .tuneFreq = FM_TUNE_FREQ,
    .seekStart = FM_SEEK_START,
    .tuneStatus = FM_TUNE_STATUS,
    .rsqStatus = -1,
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

const std::map<int, int>& defaultProperties() {
    static const std::map<int, int> properties{
        {FM_SEEK_BAND_BOTTOM, 8750},
        {FM_SEEK_BAND_TOP, 10790},
        {FM_SEEK_FREQ_SPACING, 10},
        {FM_SEEK_TUNE_SNR_THRESHOLD, 3},
        {FM_SEEK_TUNE_RSSI_THRESHOLD, 20},
        {AM_CHANNEL_FILTER, 3},
        {AM_SOFT_MUTE_SNR_THRESHOLD, 10},
        {AM_SEEK_BAND_BOTTOM, 520},
        {AM_SEEK_BAND_TOP, 1710},
        {AM_SEEK_FREQ_SPACING, 10},
        {AM_SEEK_SNR_THRESHOLD, 5},
        {AM_SEEK_RSSI_THRESHOLD, 25},
        {RX_VOLUME, 63},
    };
    return properties;
}

}  // namespace sim
