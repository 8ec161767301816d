#pragma once

#include <cstdint>
#include <vector>

#include "Classes/localplayer/StreamReader.h"

namespace hv {

// A format the platform's stream parser takes (MP3, AAC, Apple Lossless):
// the bytes go to the streamer's parser as they arrive.
class DefaultReader final : public StreamReader {
public:
    bool needsFileReader() const override { return true; }
    void readFromStream(ReadStream& stream, size_t bufferSize, AudioStreamer& streamer) override;
    // The parser cannot say where a packet lies in the file, so there is
    // no place to seek to.
    int64_t getSeekOffset(const std::string& path, int seconds) override;

private:
    // As large as the largest read asked for.
    std::vector<uint8_t> buffer_;
};

}  // namespace hv
