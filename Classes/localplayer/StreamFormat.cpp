/*
 * Turns the format codes of a stream command into the reader that will take the stream.
 * fromStrmFrame only copies the codes, without judging them; createReader gives them their
 * meaning, so an unknown code is settled there by a default rather than refused. The branches that
 * make a DefaultReader also set the caller's file type hint, while the OGG, FLAC and PCM branches
 * leave it as it was.
 */
#include "Classes/localplayer/StreamFormat.h"

#include "Classes/localplayer/DefaultReader.h"
#include "Classes/localplayer/FlacReader.h"
#include "Classes/localplayer/OGGReader.h"
#include "Classes/localplayer/PCMReader.h"
#include "Platform/Audio/AudioFileStream.h"

namespace hv {

namespace {

// Counted from the frame's first byte. The other four codes follow at 7 to 10, so a frame needs 11
// bytes to fill them all.
constexpr size_t kModeOffset = 6;

char byteAt(std::span<const uint8_t> frame, size_t offset) {
    return offset < frame.size() ? char(frame[offset]) : '\0';
}

// Code 2 is 20-bit audio, which comes in 24-bit containers.
uint32_t pcmSampleSizeFor(char code) {
    switch (code) {
    case '0':
        return 8;
    case '2':
        return 24;
    case '3':
        return 32;
    default:
        return 16;
    }
}

// The codes do not rise with the rate: '4' is 48000 but '5' is 8000. '3' has no case of its own
// and gets 44100 from the default, as does a missing byte.
double pcmSampleRateFor(char code) {
    switch (code) {
    case '0':
        return 11025;
    case '1':
        return 22050;
    case '2':
        return 32000;
    case '4':
        return 48000;
    case '5':
        return 8000;
    case '6':
        return 12000;
    case '7':
        return 16000;
    case '8':
        return 24000;
    case '9':
        return 96000;
    default:
        return 44100;
    }
}

}  // namespace

StreamFormat StreamFormat::fromStrmFrame(std::span<const uint8_t> frame) {
    StreamFormat format;
    format.mode = byteAt(frame, kModeOffset);
    format.pcmSampleSize = byteAt(frame, kModeOffset + 1);
    format.pcmSampleRate = byteAt(frame, kModeOffset + 2);
    format.pcmChannels = byteAt(frame, kModeOffset + 3);
    format.pcmEndianness = byteAt(frame, kModeOffset + 4);
    return format;
}

std::unique_ptr<StreamReader> StreamFormat::createReader(uint32_t& fileTypeHint) const {
    switch (mode) {
    case 'a':
        // For AAC the sample size code tells the framing, not a size: '1' and '2' mean an ADTS
        // stream, anything else an MPEG-4 file.
        fileTypeHint = pcmSampleSize == '1' || pcmSampleSize == '2' ? AudioFileStream::AACADTSType
                                                                     : AudioFileStream::M4AType;
        return std::make_unique<DefaultReader>();
    case 'o':
        return std::make_unique<OGGReader>();
    case 'l':
        // Apple Lossless comes in an MPEG-4 file.
        fileTypeHint = AudioFileStream::M4AType;
        return std::make_unique<DefaultReader>();
    case 'f':
        return std::make_unique<FlacReader>();
    case 'p':
        return createPcmReader();
    default:
        // Any other mode, including the 0 of a frame too short to hold one, is parsed as MP3.
        fileTypeHint = AudioFileStream::MP3Type;
        return std::make_unique<DefaultReader>();
    }
}

// Only '1' selects mono or little-endian; other codes mean stereo and big-endian. The codes '1',
// '3', '2', '1' (size, rate, channels, endianness) give 16 bits, 44100 Hz, two channels,
// little-endian.
std::unique_ptr<StreamReader> StreamFormat::createPcmReader() const {
    uint32_t channels = pcmChannels == '1' ? 1 : 2;
    bool bigEndian = pcmEndianness != '1';
    return std::make_unique<PCMReader>(AudioStreamBasicDescription::linearPCM(
        pcmSampleRateFor(pcmSampleRate), channels, pcmSampleSizeFor(pcmSampleSize), bigEndian));
}

}  // namespace hv
