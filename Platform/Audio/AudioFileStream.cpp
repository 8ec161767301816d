/*
 * Turns pushed bytes into packets, along one of two paths that open chooses from the type hint.
 * MP3 and ADTS bytes go through a framer, and the format is read from the first packet that tells
 * it; MP4 bytes go to a reader, and the format comes from its track once the index is in. On both
 * paths the format is stored before the listener hears of it, so a listener can query the stream
 * from inside its callback. Packets follow only after ReadyToProducePackets.
 */
#include "Platform/Audio/AudioFileStream.h"

#include <iterator>

#include "Platform/Audio/AacAudioConfig.h"
#include "Platform/Audio/FFmpegModule.h"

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
    bool framed = typeHint == MP3Type || typeHint == AACADTSType;
    bool mp4 = typeHint == MPEG4Type || typeHint == M4AType;
    // Other hints leave this null without asking for the module, and so end as UnsupportedFileType
    // below.
    FFmpegModule* ffmpeg = framed || mp4 ? FFmpegModule::shared() : nullptr;
    std::unique_ptr<AudioFileStream> stream;
    if (ffmpeg && framed) {
        bool mp3 = typeHint == MP3Type;
        stream.reset(new AudioFileStream(mp3 ? kAudioFormatMPEGLayer3 : kAudioFormatMPEG4AAC,
                                         mp3 ? kMP3PacketBound : kADTSPacketBound, std::move(listener),
                                         std::move(packets)));
        stream->framer_ = ffmpeg->makeFramer(stream->formatID_);
        if (!stream->framer_) stream.reset();
    } else if (ffmpeg && mp4) {
        // The format and the packet bound come with the container's index.
        stream.reset(new AudioFileStream(0, 0, std::move(listener), std::move(packets)));
        stream->mp4_ = ffmpeg->makeMp4Reader();
    }
    if (status) *status = stream ? NoErr : UnsupportedFileType;
    return stream;
}

AudioFileStream::AudioFileStream(uint32_t formatID, uint32_t packetBound, PropertyListener listener,
                                 PacketsCallback packets)
    : formatID_(formatID), packetBound_(packetBound), listener_(std::move(listener)), packets_(std::move(packets)) {}

int AudioFileStream::parseBytes(std::span<const uint8_t> bytes, bool) {
    // The reader is made only for the MP4 hints, so its presence picks the path.
    return mp4_ ? parseMp4(bytes) : parseFramed(bytes);
}

int AudioFileStream::parseFramed(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        std::span<const uint8_t> packet;
        size_t used = framer_->cut(bytes, packet);
        bytes = bytes.subspan(used);
        if (!packet.empty()) deliverFramed(packet);
        // No bytes used and no packet cut means no progress, and the loop would never end without
        // this. A packet cut without using bytes lets it go on.
        if (used == 0 && packet.empty()) break;
    }
    return NoErr;
}

void AudioFileStream::deliverFramed(std::span<const uint8_t> packet) {
    // Runs until a packet yields a format. Packets before that are dropped, since the listener has
    // not been told what they are.
    if (!format_) {
        format_ = formatOf(packet);
        if (!format_) return;  // not audio we know yet
        listener_(DataFormat);
        listener_(ReadyToProducePackets);
    }
    handOver(packet);
}

void AudioFileStream::handOver(std::span<const uint8_t> packet) {
    AudioStreamPacketDescription description;
    // Each callback carries a single packet, so its size is both the byte count and the
    // description's size.
    description.dataByteSize = uint32_t(packet.size());
    packets_(uint32_t(packet.size()), 1, packet.data(), &description);
}

// MPEG audio's framer tells the stream's rate, channels and frame size;
// FFmpeg's AAC parser leaves them to the decoder, so they are read from the
// ADTS header.
std::optional<AudioStreamBasicDescription> AudioFileStream::formatOf(std::span<const uint8_t> packet) const {
    AudioStreamBasicDescription format;
    format.formatID = formatID_;
    if (formatID_ == kAudioFormatMPEG4AAC) {
        // An ADTS header without its checksum is 7 bytes long; a shorter packet cannot hold one.
        if (packet.size() < 7) return std::nullopt;
        size_t rateIndex = (packet[2] >> 2) & 0xF;
        if (rateIndex >= std::size(kADTSSampleRates)) return std::nullopt;
        format.sampleRate = kADTSSampleRates[rateIndex];
        // The three channel bits straddle two bytes: the lowest of byte 2, then the top two of
        // byte 3. With 0x50 and 0x80 there, the rate index is 4 (44100) and the channels are 0 | 2
        // = 2.
        format.channelsPerFrame = uint32_t((packet[2] & 1) << 2 | packet[3] >> 6);
        format.framesPerPacket = 1024;
        return format;
    }
    PacketFramer::StreamParameters stream = framer_->parameters();
    if (stream.sampleRate <= 0) return std::nullopt;
    format.sampleRate = stream.sampleRate;
    // 1152 is the frame count of an MPEG-1 Layer III packet, used when the framer gives none.
    format.framesPerPacket = uint32_t(stream.frameSize > 0 ? stream.frameSize : 1152);
    format.channelsPerFrame = uint32_t(stream.channels);
    return format;
}

int AudioFileStream::parseMp4(std::span<const uint8_t> bytes) {
    // Taken before the push, so that the track is announced just once, in the call whose bytes
    // complete the index.
    bool wasOpen = mp4_->isOpen();
    if (!mp4_->push(bytes)) return InvalidFile;
    if (!mp4_->isOpen()) return NoErr;
    if (!wasOpen) announceMp4Track();
    // A track refused by announceMp4Track leaves no format, and it is not announced again, so
    // later calls end here too.
    if (!format_) return UnsupportedDataFormat;
    for (auto packet = mp4_->nextPacket(); !packet.empty(); packet = mp4_->nextPacket()) handOver(packet);
    // An empty packet ends the loop both when more bytes are needed and when the reader has
    // failed; this tells the two apart.
    return mp4_->hasFailed() ? InvalidFile : NoErr;
}

// The data format is the stream's core layer; the format list adds HE-AAC
// and HE-AAC v2 when the AAC configuration declares them. Another codec
// leaves the format unknown, and the stream is refused.
void AudioFileStream::announceMp4Track() {
    Mp4Reader::AudioTrack track = mp4_->audioTrack();
    if (track.formatID == kAudioFormatMPEG4AAC) {
        std::optional<AacAudioConfig> config = AacAudioConfig::parse(track.codecConfig);
        if (!config) return;
        formats_ = config->formatList();
        // formatList puts the plain AAC layer last, and it adds that layer unconditionally, so
        // back() has an item to return.
        format_ = formats_.back().format;
    } else if (track.formatID == kAudioFormatAppleLossless) {
        AudioStreamBasicDescription format;
        format.formatID = kAudioFormatAppleLossless;
        format.sampleRate = track.sampleRate;
        format.channelsPerFrame = uint32_t(track.channels);
        format.framesPerPacket = track.framesPerPacket;
        format_ = format;
    } else {
        return;
    }
    // The bound and the cookie are set before the first notice, because the listener may ask for
    // them at once.
    packetBound_ = mp4_->largestPacket();
    cookie_.assign(track.codecConfig.begin(), track.codecConfig.end());
    listener_(DataFormat);
    listener_(MagicCookieData);
    listener_(FormatList);
    listener_(ReadyToProducePackets);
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

int AudioFileStream::magicCookie(std::vector<uint8_t>* cookie) const {
    if (cookie_.empty()) return UnsupportedProperty;
    *cookie = cookie_;
    return NoErr;
}

int AudioFileStream::formatList(std::vector<AudioFormatListItem>* list) const {
    if (!format_) return NotReady;
    *list = formats_.empty() ? std::vector<AudioFormatListItem>{{*format_, 0}} : formats_;
    return NoErr;
}

int AudioFileStream::dataOffset(int64_t* offset) const {
    *offset = 0;
    return NoErr;
}

int AudioFileStream::audioDataByteCount(uint64_t*) const { return UnsupportedProperty; }

}  // namespace hv
