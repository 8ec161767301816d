#pragma once

#include <cstdint>

namespace hv {

// A four-character code as the audio platform writes it ('lpcm').
constexpr uint32_t fourCharCode(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

// The audio platform's format identifiers and linear PCM flags.
enum : uint32_t {
    kAudioFormatLinearPCM = fourCharCode("lpcm"),
    kAudioFormatMPEGLayer3 = fourCharCode(".mp3"),
    kAudioFormatMPEG4AAC = fourCharCode("aac "),
    kAudioFormatMPEG4AAC_HE = fourCharCode("aach"),
    kAudioFormatMPEG4AAC_HE_V2 = fourCharCode("aacp"),
    kAudioFormatAppleLossless = fourCharCode("alac"),

    kAudioFormatFlagIsFloat = 0x1,
    kAudioFormatFlagIsBigEndian = 0x2,
    kAudioFormatFlagIsSignedInteger = 0x4,
    kAudioFormatFlagIsPacked = 0x8,
};

// The platform's basic stream description (40 bytes): what one packet and
// one frame of a stream hold.
struct AudioStreamBasicDescription {
    double sampleRate = 0;
    uint32_t formatID = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t reserved = 0;

    bool isLinearPCM() const { return formatID == kAudioFormatLinearPCM; }
    // Interleaved signed integer PCM: flags 12 (little-endian) or 14 (big-endian).
    static AudioStreamBasicDescription linearPCM(double sampleRate, uint32_t channels, uint32_t bitsPerChannel,
                                                 bool bigEndian = false) {
        AudioStreamBasicDescription format;
        format.sampleRate = sampleRate;
        format.formatID = kAudioFormatLinearPCM;
        format.formatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked |
                             (bigEndian ? uint32_t(kAudioFormatFlagIsBigEndian) : 0u);
        format.framesPerPacket = 1;
        format.bytesPerFrame = format.bytesPerPacket = channels * (bitsPerChannel / 8);
        format.channelsPerFrame = channels;
        format.bitsPerChannel = bitsPerChannel;
        return format;
    }
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

// Where one compressed packet lies in a buffer (16 bytes).
struct AudioStreamPacketDescription {
    int64_t startOffset = 0;
    uint32_t variableFramesInPacket = 0;
    uint32_t dataByteSize = 0;
};

// One entry of a parser's format list: a layer of the stream (HE-AAC v2,
// HE-AAC, AAC) with its channel layout tag.
struct AudioFormatListItem {
    AudioStreamBasicDescription format;
    uint32_t channelLayoutTag = 0;
};

}  // namespace hv
