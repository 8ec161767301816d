#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes/localplayer/StreamReader.h"
#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/OggSyncState.h"
#include "Platform/Audio/OggStreamState.h"
#include "Platform/Audio/VorbisDecoder.h"

namespace hv {

// Ogg Vorbis decoded with libogg and Tremor into 16-bit PCM. Every complete
// page is decoded as soon as its bytes are in, so nothing is left behind at
// the end of the connection. Each logical stream of a chained stream (a
// radio's) is set up from its own headers; all must have the first one's
// sample rate and channels, since the output was made for those.
class OGGReader final : public StreamReader {
public:
    bool needsFileReader() const override { return false; }
    void readFromStream(ReadStream& stream, size_t bufferSize, AudioStreamer& streamer) override;
    // Bytes left over at the end are a page the server cut short: a failure.
    void drainAtEnd(ReadStream& stream, AudioStreamer& streamer) override;
    int64_t getSeekOffset(const std::string& path, int seconds) override;
    void resetStream() override;

    // A sample of Tremor (9 fraction bits below 16-bit PCM) as 16-bit PCM.
    static int16_t pcm16(int32_t sample);

private:
    void decodePage(ogg_page& page, AudioStreamer& streamer);
    void readVorbisStream(ogg_packet& packet, AudioStreamer& streamer);
    void readVorbisHeader(ogg_packet& packet, AudioStreamer& streamer);
    void describe(AudioStreamer& streamer);
    void deliverSamples(AudioStreamer& streamer);

    OggSyncState oy_;
    std::unique_ptr<OggStreamState> os_;
    std::unique_ptr<VorbisDecoder> vorbis_;
    bool described_ = false;
    AudioStreamBasicDescription format_;
    std::vector<int16_t> pcm_;
};

}  // namespace hv
