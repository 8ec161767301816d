#include "Platform/Audio/AudioFileStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <iterator>

namespace hv {

namespace {

// The largest frame each framing allows: 1441 bytes for MPEG audio layer
// III (320 kbit/s at 32 kHz, padded), 8191 for an ADTS frame's 13-bit length.
constexpr uint32_t kMP3PacketBound = 1441;
constexpr uint32_t kADTSPacketBound = 8191;

// The sampling frequencies an ADTS header indexes.
constexpr int kADTSSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                    22050, 16000, 12000, 11025, 8000,  7350};

}  // namespace

std::unique_ptr<AudioFileStream> AudioFileStream::open(uint32_t typeHint, PropertyListener listener,
                                                       PacketsCallback packets, int* status) {
    std::unique_ptr<AudioFileStream> stream;
    if (typeHint == MP3Type) {
        stream.reset(new AudioFileStream(kAudioFormatMPEGLayer3, AV_CODEC_ID_MP3, kMP3PacketBound,
                                         std::move(listener), std::move(packets)));
    } else if (typeHint == AACADTSType) {
        stream.reset(new AudioFileStream(kAudioFormatMPEG4AAC, AV_CODEC_ID_AAC, kADTSPacketBound,
                                         std::move(listener), std::move(packets)));
    }
    if (!stream || !stream->parser_.isValid() || !stream->codec_.isValid()) {
        if (status) *status = UnsupportedFileType;
        return nullptr;
    }
    if (status) *status = NoErr;
    return stream;
}

AudioFileStream::AudioFileStream(uint32_t formatID, int codecId, uint32_t packetBound, PropertyListener listener,
                                 PacketsCallback packets)
    : formatID_(formatID),
      packetBound_(packetBound),
      listener_(std::move(listener)),
      packets_(std::move(packets)),
      codec_(codecId),
      parser_(codecId) {}

int AudioFileStream::parseBytes(std::span<const uint8_t> bytes, bool) {
    while (!bytes.empty()) {
        std::span<const uint8_t> packet;
        size_t used = parser_.parse(codec_, bytes, packet);
        bytes = bytes.subspan(used);
        if (!packet.empty()) deliver(packet);
        if (used == 0 && packet.empty()) break;
    }
    return NoErr;
}

void AudioFileStream::deliver(std::span<const uint8_t> packet) {
    if (!format_) {
        format_ = formatOf(packet);
        if (!format_) return;  // not audio we know yet
        listener_(DataFormat);
        listener_(ReadyToProducePackets);
    }
    AudioStreamPacketDescription description;
    description.dataByteSize = uint32_t(packet.size());
    packets_(uint32_t(packet.size()), 1, packet.data(), &description);
}

// MPEG audio's parser tells the codec context the stream's rate, channels
// and frame size; libavcodec's AAC parser leaves them to the decoder, so
// they are read from the ADTS header.
std::optional<AudioStreamBasicDescription> AudioFileStream::formatOf(std::span<const uint8_t> packet) const {
    AudioStreamBasicDescription format;
    format.formatID = formatID_;
    if (formatID_ == kAudioFormatMPEG4AAC) {
        if (packet.size() < 7) return std::nullopt;
        size_t rateIndex = (packet[2] >> 2) & 0xF;
        if (rateIndex >= std::size(kADTSSampleRates)) return std::nullopt;
        format.sampleRate = kADTSSampleRates[rateIndex];
        format.channelsPerFrame = uint32_t((packet[2] & 1) << 2 | packet[3] >> 6);
        format.framesPerPacket = 1024;
        return format;
    }
    const AVCodecContext* codec = codec_.get();
    if (codec->sample_rate <= 0) return std::nullopt;
    format.sampleRate = codec->sample_rate;
    format.framesPerPacket = uint32_t(codec->frame_size > 0 ? codec->frame_size : 1152);
    format.channelsPerFrame = uint32_t(codec->ch_layout.nb_channels);
    return format;
}

int AudioFileStream::dataFormat(AudioStreamBasicDescription* format) const {
    if (!format_) return NotReady;
    *format = *format_;
    return NoErr;
}

int AudioFileStream::packetSizeUpperBound(uint32_t* size) const {
    *size = packetBound_;
    return NoErr;
}

int AudioFileStream::maximumPacketSize(uint32_t* size) const {
    *size = packetBound_;
    return NoErr;
}

int AudioFileStream::magicCookie(std::vector<uint8_t>*) const { return UnsupportedProperty; }

int AudioFileStream::formatList(std::vector<AudioFormatListItem>* list) const {
    if (!format_) return NotReady;
    *list = {AudioFormatListItem{*format_, 0}};
    return NoErr;
}

int AudioFileStream::dataOffset(int64_t* offset) const {
    *offset = 0;
    return NoErr;
}

int AudioFileStream::audioDataByteCount(uint64_t*) const { return UnsupportedProperty; }

}  // namespace hv
