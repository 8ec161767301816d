/*
 * Cuts reads of any length into whole frames for the streamer and carries the cut frame's bytes
 * over to the next read.
 */
#include "Classes/localplayer/PCMReader.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Classes/localplayer/AudioStreamer.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/ReadStream.h"

namespace hv {

void PCMReader::readFromStream(ReadStream& stream, size_t bufferSize, AudioStreamer& streamer) {
    if (!described_) {
        streamer.setAudioDescription(format_);
        described_ = true;
    }
    if (pending_.size() < kept_ + bufferSize) pending_.resize(kept_ + bufferSize);
    long got;
    {
        // The lock covers the read alone and is released before the streamer is called below.
        std::lock_guard lock(streamer.lock());
        got = stream.read(pending_.data() + kept_, bufferSize);
    }
    if (got < 0) {
        streamer.failWithErrorCode(AudioStreamer::AS_AUDIO_DATA_NOT_FOUND);
        return;
    }
    size_t filled = kept_ + size_t(got);
    // A frame size of zero counts as one byte, since the next line divides by it.
    uint32_t frame = std::max<uint32_t>(1, format_.bytesPerFrame);
    // With 4-byte frames, 2 kept bytes and 1001 new ones make 1003: 1000 go out, 3 stay.
    size_t whole = filled / frame * frame;
    if (whole > 0) streamer.handleAudioPackets(pending_.data(), uint32_t(whole), uint32_t(whole / frame), nullptr);
    kept_ = filled - whole;
    std::memmove(pending_.data(), pending_.data() + whole, kept_);
}

int64_t PCMReader::getSeekOffset(const std::string&, int) {
    HVLog("Seeking not implemented for PCM");
    return 0;
}

}  // namespace hv
