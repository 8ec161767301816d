#pragma once

#include <array>
#include <cstdint>

#include "Classes/localplayer/StreamReader.h"

namespace hv {

// A format the platform's stream parser takes (MP3, AAC, Apple Lossless):
// the bytes go to the streamer's parser as they arrive.
class DefaultReader final : public StreamReader {
public:
    bool needsFileReader() const override { return true; }
    void readFromStream(SocketStreamPair& stream, size_t bufferSize, AudioStreamer& streamer) override;

private:
    std::array<uint8_t, 2048> buffer_{};
};

}  // namespace hv
