#include "Platform/Audio/PcmConverter.h"

namespace hv {

bool PcmConverter::supports(const AudioStreamBasicDescription& format) {
    uint32_t bits = format.bitsPerChannel;
    return format.isLinearPCM() && !(format.formatFlags & kAudioFormatFlagIsFloat) &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32) && format.channelsPerFrame > 0 &&
           format.bytesPerFrame == format.channelsPerFrame * bits / 8 && format.sampleRate > 0;
}

bool PcmConverter::decode(std::span<const uint8_t> packet, std::vector<int16_t>& out, SinkFormat& format) {
    format.sampleRate = int(format_.sampleRate);
    format.channels = int(format_.channelsPerFrame);
    size_t width = format_.bitsPerChannel / 8;
    bool bigEndian = format_.formatFlags & kAudioFormatFlagIsBigEndian;
    size_t samples = packet.size() / format_.bytesPerFrame * format_.channelsPerFrame;
    const uint8_t* at = packet.data();
    for (size_t i = 0; i < samples; ++i, at += width) {
        // The two most significant bytes of the sample (an 8-bit one has one).
        uint8_t high = bigEndian ? at[0] : at[width - 1];
        uint8_t next = width == 1 ? 0 : bigEndian ? at[1] : at[width - 2];
        out.push_back(int16_t(uint16_t(high << 8 | next)));
    }
    return true;
}

}  // namespace hv
