#pragma once

#include <cstdint>
#include <vector>

#include "Classes/localplayer/StreamReader.h"
#include "Platform/Audio/AudioFormat.h"

namespace hv {

// Raw interleaved PCM as the server sends it: whole frames go to the packet
// path as they arrive, and a frame cut by the network waits for its rest.
class PCMReader final : public StreamReader {
public:
    explicit PCMReader(const AudioStreamBasicDescription& format) : format_(format) {}

    const AudioStreamBasicDescription& format() const { return format_; }
    bool needsFileReader() const override { return false; }
    void readFromStream(ReadStream& stream, size_t bufferSize, AudioStreamer& streamer) override;
    int64_t getSeekOffset(const std::string& path, int seconds) override;
    void resetStream() override { kept_ = 0; }

private:
    AudioStreamBasicDescription format_;
    bool described_ = false;
    // Read into in place; its first kept_ bytes are a frame's beginning.
    std::vector<uint8_t> pending_;
    size_t kept_ = 0;
};

}  // namespace hv
