#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/Mp4Reader.h"
#include "Platform/Audio/PacketFramer.h"

namespace hv {

// The platform's audio file stream parser: raw bytes of a stream go in as
// they arrive; the stream's properties and its packets (with their
// descriptions) come out through the two callbacks, on the calling thread,
// before parseBytes returns. MP3 and AAC in ADTS frames are cut by FFmpeg's
// parsers; AAC and Apple Lossless in MP4 by its demuxer, which reports the
// format, the packet bound, the codec configuration (the magic cookie, in
// FFmpeg's form) and the format list once the container's index has
// arrived. Without FFmpeg's module no type can be opened. One thread at a
// time.
class AudioFileStream {
public:
    enum Property : uint32_t {
        ReadyToProducePackets = fourCharCode("redy"),
        DataFormat = fourCharCode("dfmt"),
        FormatList = fourCharCode("flst"),
        MagicCookieData = fourCharCode("mgic"),
        PacketSizeUpperBound = fourCharCode("pkub"),
        MaximumPacketSize = fourCharCode("pszm"),
        DataOffset = fourCharCode("doff"),
        AudioDataByteCount = fourCharCode("bcnt"),
    };
    // Container hints.
    enum FileType : uint32_t {
        MP3Type = fourCharCode("MPG3"),
        AACADTSType = fourCharCode("adts"),
        MPEG4Type = fourCharCode("mp4f"),
        M4AType = fourCharCode("m4af"),
        // Files the file player may be given; the parser takes none of them.
        WAVEType = fourCharCode("WAVE"),
        AIFCType = fourCharCode("AIFC"),
        AIFFType = fourCharCode("AIFF"),
        CAFType = fourCharCode("caff"),
    };
    enum Status : int {
        NoErr = 0,
        UnsupportedFileType = fourCharCode("typ?"),
        UnsupportedProperty = fourCharCode("pty?"),
        NotReady = fourCharCode("!rdy"),
        UnsupportedDataFormat = fourCharCode("fmt?"),
        InvalidFile = fourCharCode("dta?"),
    };
    using PropertyListener = std::function<void(Property property)>;
    using PacketsCallback = std::function<void(uint32_t bytes, uint32_t packets, const uint8_t* data,
                                               const AudioStreamPacketDescription* descriptions)>;

    // Nullptr with the status for a type it cannot parse.
    static std::unique_ptr<AudioFileStream> open(uint32_t typeHint, PropertyListener listener,
                                                 PacketsCallback packets, int* status);

    int parseBytes(std::span<const uint8_t> bytes, bool discontinuity);

    int dataFormat(AudioStreamBasicDescription* format) const;
    int packetSizeUpperBound(uint32_t* size) const;
    int maximumPacketSize(uint32_t* size) const;
    // The codec configuration; UnsupportedProperty when the stream has none.
    int magicCookie(std::vector<uint8_t>* cookie) const;
    int formatList(std::vector<AudioFormatListItem>* list) const;
    int dataOffset(int64_t* offset) const;
    int audioDataByteCount(uint64_t* count) const;

private:
    AudioFileStream(uint32_t formatID, uint32_t packetBound, PropertyListener listener, PacketsCallback packets);
    int parseFramed(std::span<const uint8_t> bytes);
    void deliverFramed(std::span<const uint8_t> packet);
    std::optional<AudioStreamBasicDescription> formatOf(std::span<const uint8_t> packet) const;
    int parseMp4(std::span<const uint8_t> bytes);
    void announceMp4Track();
    void handOver(std::span<const uint8_t> packet);

    uint32_t formatID_;
    uint32_t packetBound_;
    PropertyListener listener_;
    PacketsCallback packets_;
    // MP3 and ADTS: a framer cuts frames; MP4: the reader.
    std::unique_ptr<PacketFramer> framer_;
    std::unique_ptr<Mp4Reader> mp4_;
    std::optional<AudioStreamBasicDescription> format_;
    std::vector<uint8_t> cookie_;
    std::vector<AudioFormatListItem> formats_;
};

}  // namespace hv
