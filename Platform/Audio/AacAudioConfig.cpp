/*
 * Reads an AAC configuration bit by bit and turns it into a list of playable formats. parse takes
 * the fields in their coded order through a BitReader, which remembers running past the end, so
 * one check after the last read covers them all. formatList then derives the layers from the
 * fields kept.
 */
#include "Platform/Audio/AacAudioConfig.h"

#include <iterator>

namespace hv {

namespace {

constexpr int kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
constexpr uint32_t kObjectTypeSbr = 5;
constexpr uint32_t kObjectTypePs = 29;
constexpr uint32_t kCoreFrames = 1024;

class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool overrun() const { return overrun_; }
    // Takes bits from the highest of each byte down. Past the end it returns 0 and sets the
    // overrun flag, which stays set.
    uint32_t read(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++position_) {
            if (position_ / 8 >= bytes_.size()) {
                overrun_ = true;
                return 0;
            }
            value = value << 1 | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1);
        }
        return value;
    }
    uint32_t objectType() {
        uint32_t type = read(5);
        // Type 31 is an escape: six more bits follow, counted from 32.
        return type == 31 ? 32 + read(6) : type;
    }
    int sampleRate() {
        uint32_t index = read(4);
        // Index 15 means that the rate itself follows in 24 bits; 13 and 14 have no table entry
        // and give 0.
        if (index == 0xF) return int(read(24));
        return index < std::size(kSampleRates) ? kSampleRates[index] : 0;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool overrun_ = false;
};

AudioStreamBasicDescription layer(uint32_t formatID, int sampleRate, int channels, uint32_t frames) {
    AudioStreamBasicDescription format;
    format.formatID = formatID;
    format.sampleRate = sampleRate;
    format.channelsPerFrame = uint32_t(channels);
    format.framesPerPacket = frames;
    return format;
}

}  // namespace

std::optional<AacAudioConfig> AacAudioConfig::parse(std::span<const uint8_t> config) {
    BitReader bits(config);
    AacAudioConfig parsed;
    // The bytes 0x12 0x10 read as type 2, rate index 4 (44100) and 2 channels.
    uint32_t type = bits.objectType();
    parsed.coreSampleRate_ = bits.sampleRate();
    parsed.channels_ = int(bits.read(4));
    if (type == kObjectTypeSbr || type == kObjectTypePs) {
        parsed.parametricStereo_ = type == kObjectTypePs;
        parsed.extensionSampleRate_ = bits.sampleRate();
    }
    if (bits.overrun() || parsed.coreSampleRate_ <= 0) return std::nullopt;
    return parsed;
}

// Parametric stereo makes two channels of the one coded channel.
std::vector<AudioFormatListItem> AacAudioConfig::formatList() const {
    std::vector<AudioFormatListItem> list;
    if (parametricStereo_)
        list.push_back({layer(kAudioFormatMPEG4AAC_HE_V2, extensionSampleRate_, 2, 2 * kCoreFrames), 0});
    // Band replication yields two output frames for each core frame, so a packet holds 2048.
    if (extensionSampleRate_ > 0)
        list.push_back({layer(kAudioFormatMPEG4AAC_HE, extensionSampleRate_, channels_, 2 * kCoreFrames), 0});
    // The core layer must stay last: AudioFileStream takes the list's last item as its data
    // format.
    list.push_back({layer(kAudioFormatMPEG4AAC, coreSampleRate_, channels_, kCoreFrames), 0});
    return list;
}

}  // namespace hv
