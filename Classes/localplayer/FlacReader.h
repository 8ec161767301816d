#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes/localplayer/StreamReader.h"
#include "Platform/Audio/FlacStreamDecoder.h"

namespace hv {

// FLAC decoded with libFLAC: each frame goes to the packet path as
// interleaved little-endian PCM of the stream's own sample size, described
// once with the first frame. The decoder pulls its bytes from the
// connection; once it has ended or failed, the rest of the connection is
// read and dropped.
class FlacReader final : public StreamReader, private FlacStreamDecoder::Client {
public:
    FlacReader();

    bool needsFileReader() const override { return false; }
    void readFromStream(ReadStream& stream, size_t bufferSize, AudioStreamer& streamer) override;
    void drainAtEnd(ReadStream& stream, AudioStreamer& streamer) override;
    int64_t getSeekOffset(const std::string& path, int seconds) override;
    void resetStream() override;
    uint32_t largestDeliveryFrames() const override { return largestBlock_; }

private:
    FlacStreamDecoder::ReadStatus read(uint8_t* buffer, size_t& bytes) override;
    bool write(const FlacStreamDecoder::Frame& frame) override;
    void decodingFailed() override;
    FlacStreamDecoder::ReadStatus endOfStream();
    // One step of the decoder; forgets it once it can go no further.
    void decodeStep();
    void discardAvailable();

    std::unique_ptr<FlacStreamDecoder> flac_;
    // The decoder has read from the connection during the current call.
    bool frameRead_ = false;
    ReadStream* readStream_ = nullptr;
    AudioStreamer* st_ = nullptr;
    bool started_ = false;
    uint32_t largestBlock_ = 0;
    std::vector<uint8_t> frameBytes_;
};

}  // namespace hv
