/*
 * Takes one read's worth of bytes from the stream and hands them to the streamer's parser, or
 * fails the stream when the read reports an error.
 */
#include "Classes/localplayer/DefaultReader.h"

#include <mutex>

#include "Classes/localplayer/AudioStreamer.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/ReadStream.h"

namespace hv {

void DefaultReader::readFromStream(ReadStream& stream, size_t bufferSize, AudioStreamer& streamer) {
    if (buffer_.size() < bufferSize) buffer_.resize(bufferSize);
    long got;
    {
        // Held for the read alone: handing the bytes on can block while the output ring is full.
        std::lock_guard lock(streamer.lock());
        got = stream.read(buffer_.data(), bufferSize);
    }
    if (got < 0) {
        streamer.failWithErrorCode(AudioStreamer::AS_AUDIO_DATA_NOT_FOUND);
        return;
    }
    if (got > 0) streamer.writeToAudioFileStream(buffer_.data(), uint32_t(got));
}

int64_t DefaultReader::getSeekOffset(const std::string&, int) {
    HVLog("Seeking not implemented for parsed formats");
    return 0;
}

}  // namespace hv
