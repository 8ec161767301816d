#include "Classes/localplayer/PCMReader.h"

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
    size_t kept = pending_.size();
    pending_.resize(kept + bufferSize);
    long got;
    {
        std::lock_guard lock(streamer.lock());
        got = stream.read(pending_.data() + kept, bufferSize);
    }
    if (got < 0) {
        pending_.resize(kept);
        streamer.failWithErrorCode(AudioStreamer::AS_AUDIO_DATA_NOT_FOUND);
        return;
    }
    pending_.resize(kept + size_t(got));
    uint32_t frame = std::max<uint32_t>(1, format_.bytesPerFrame);
    uint32_t whole = uint32_t(pending_.size()) / frame * frame;
    if (whole == 0) return;
    streamer.handleAudioPackets(pending_.data(), whole, whole / frame, nullptr);
    pending_.erase(pending_.begin(), pending_.begin() + whole);
}

int64_t PCMReader::getSeekOffset(const std::string&, int) {
    HVLog("Seeking not implemented for PCM");
    return 0;
}

}  // namespace hv
