#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/AvCodecContext.h"
#include "Platform/Audio/AvCodecParser.h"

namespace hv {

// The platform's audio file stream parser: raw bytes of a stream go in as
// they arrive; the stream's properties and its packets (with their
// descriptions) come out through the two callbacks, on the calling thread,
// before parseBytes returns. MP3 and AAC in ADTS frames are cut by
// libavcodec's parsers. One thread at a time.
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
    };
    enum Status : int {
        NoErr = 0,
        UnsupportedFileType = fourCharCode("typ?"),
        UnsupportedProperty = fourCharCode("pty?"),
        NotReady = fourCharCode("!rdy"),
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
    AudioFileStream(uint32_t formatID, int codecId, uint32_t packetBound, PropertyListener listener,
                    PacketsCallback packets);
    void deliver(std::span<const uint8_t> packet);
    std::optional<AudioStreamBasicDescription> formatOf(std::span<const uint8_t> packet) const;

    uint32_t formatID_;
    uint32_t packetBound_;
    PropertyListener listener_;
    PacketsCallback packets_;
    AvCodecContext codec_;
    AvCodecParser parser_;
    std::optional<AudioStreamBasicDescription> format_;
};

}  // namespace hv
