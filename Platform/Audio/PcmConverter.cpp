/*
 * Turns packed integer samples into 16-bit ones by keeping the top two bytes of each. decode()
 * picks the byte order from the format's flags, then the width picks a loop compiled for that
 * layout. supports() is the gate: decode() checks nothing itself and divides by the frame size.
 */
#include "Platform/Audio/PcmConverter.h"

#include <bit>
#include <cstring>

namespace hv {

namespace {

// The two most significant bytes of each sample (an 8-bit one has one), in
// one loop per layout that the compiler can vectorise.
template <size_t Width, bool BigEndian>
void pcmConverterTakeTopBytes(const uint8_t* from, int16_t* to, size_t samples) {
    for (size_t i = 0; i < samples; ++i, from += Width) {
        // Little-endian 24-bit bytes 56 34 12 (hex) give 0x1234; a single byte 80 gives 0x8000,
        // which is -32768.
        uint8_t high = BigEndian ? from[0] : from[Width - 1];
        uint8_t next = Width == 1 ? 0 : BigEndian ? from[1] : from[Width - 2];
        to[i] = int16_t(uint16_t(high << 8 | next));
    }
}

template <bool BigEndian>
void pcmConverterConvert(const uint8_t* from, int16_t* to, size_t samples, size_t width) {
    switch (width) {
    case 1:
        pcmConverterTakeTopBytes<1, BigEndian>(from, to, samples);
        return;
    case 2:
        // Samples already in host order are copied whole.
        if (BigEndian == (std::endian::native == std::endian::big)) {
            std::memcpy(to, from, samples * 2);
        } else {
            pcmConverterTakeTopBytes<2, BigEndian>(from, to, samples);
        }
        return;
    case 3:
        pcmConverterTakeTopBytes<3, BigEndian>(from, to, samples);
        return;
    // supports() admits four widths, so this one is 4 bytes.
    default:
        pcmConverterTakeTopBytes<4, BigEndian>(from, to, samples);
        return;
    }
}

}  // namespace

bool PcmConverter::supports(const AudioStreamBasicDescription& format) {
    uint32_t bits = format.bitsPerChannel;
    // The frame size must be exact: 24-bit stereo has to take 6 bytes, and samples padded to 8 are
    // refused.
    return format.isLinearPCM() && !(format.formatFlags & kAudioFormatFlagIsFloat) &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32) && format.channelsPerFrame > 0 &&
           format.bytesPerFrame == format.channelsPerFrame * bits / 8 && format.sampleRate > 0;
}

// The block is converted in place at the end of out, grown once.
bool PcmConverter::decode(std::span<const uint8_t> packet, std::vector<int16_t>& out, SinkFormat& format) {
    format.sampleRate = int(format_.sampleRate);
    format.channels = int(format_.channelsPerFrame);
    size_t width = format_.bitsPerChannel / 8;
    // Divides before multiplying to drop a cut frame: 1000 bytes of 24-bit stereo are 166 frames,
    // 332 samples, with 4 bytes left over.
    size_t samples = packet.size() / format_.bytesPerFrame * format_.channelsPerFrame;
    size_t start = out.size();
    out.resize(start + samples);
    if (format_.formatFlags & kAudioFormatFlagIsBigEndian) {
        pcmConverterConvert<true>(packet.data(), out.data() + start, samples, width);
    } else {
        pcmConverterConvert<false>(packet.data(), out.data() + start, samples, width);
    }
    return true;
}

}  // namespace hv
