/*
 * Turns Ogg Vorbis bytes from a read stream into interleaved 16-bit samples for the streamer. Each
 * read feeds oy_, which yields pages; decodePage hands a page to os_, which yields packets;
 * vorbis_ takes these as headers until it has them all, and as audio after that. os_ and vorbis_
 * are made and dropped together, one pair per logical stream, while described_ and format_ outlive
 * them. The page, packet and sample loops stop once the streamer is finishing.
 */
#include "Classes/localplayer/OGGReader.h"

#include <algorithm>
#include <mutex>

#include "Classes/localplayer/AudioStreamer.h"
#include "Platform/Audio/VorbisFile.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/ReadStream.h"

namespace hv {

namespace {

constexpr int kTremorFractionBits = 9;

}  // namespace

// Drops 9 fraction bits, then clamps: 16777216 >> 9 is 32768, one above the range, and becomes
// 32767.
int16_t OGGReader::pcm16(int32_t sample) {
    return int16_t(std::clamp(sample >> kTremorFractionBits, -32768, 32767));
}

void OGGReader::readFromStream(ReadStream& stream, size_t bufferSize, AudioStreamer& streamer) {
    uint8_t* room = oy_.buffer(bufferSize);
    // Stays -1 when no buffer is given, so that case fails in the same way as a read error.
    long got = -1;
    if (room) {
        std::lock_guard lock(streamer.lock());
        got = stream.read(room, bufferSize);
    }
    if (got < 0) {
        streamer.failWithErrorCode(AudioStreamer::AS_AUDIO_DATA_NOT_FOUND);
        return;
    }
    oy_.wrote(size_t(got));
    ogg_page page;
    while (int result = oy_.pageOut(page)) {
        if (result < 0) {
            HVLog("Ogg stream: bytes skipped to the next page");
            continue;
        }
        decodePage(page, streamer);
        if (streamer.isFinishing()) return;
    }
}

void OGGReader::drainAtEnd(ReadStream&, AudioStreamer& streamer) {
    if (!oy_.hasUnusedBytes()) return;
    HVLog("The Ogg stream ended inside a page");
    streamer.failWithErrorCode(AudioStreamer::AS_AUDIO_DATA_NOT_FOUND);
}

int64_t OGGReader::getSeekOffset(const std::string& path, int seconds) {
    VorbisFile file(path);
    // Widened before multiplying, since 3000000 seconds in milliseconds would overflow a 32-bit
    // int. Without a position the offset is 0, the start of the file.
    return file.pagePositionAt(int64_t(seconds) * 1000).value_or(0);
}

// The next bytes begin a page of the same logical stream elsewhere: its
// headers stay; the bytes, pages and overlap of the old place go.
void OGGReader::resetStream() {
    oy_.reset();
    if (os_) os_->reset();
    if (vorbis_) vorbis_->restart();
}

void OGGReader::decodePage(ogg_page& page, AudioStreamer& streamer) {
    if (OggStreamState::beginsStream(page)) {
        os_ = std::make_unique<OggStreamState>(OggStreamState::serialNumberOf(page));
        vorbis_ = std::make_unique<VorbisDecoder>();
    }
    // Pages before the first beginning, or of another logical stream.
    if (!os_ || !os_->pageIn(page)) return;
    ogg_packet packet;
    while (int result = os_->packetOut(packet)) {
        if (result < 0) {
            HVLog("Ogg stream: a gap in the data");
            continue;
        }
        readVorbisStream(packet, streamer);
        if (streamer.isFinishing()) return;
    }
    // Once a logical stream has ended, further pages are ignored until one begins a new stream.
    if (os_->isAtEnd()) {
        vorbis_.reset();
        os_.reset();
    }
}

void OGGReader::readVorbisStream(ogg_packet& packet, AudioStreamer& streamer) {
    if (!vorbis_->hasHeaders()) {
        readVorbisHeader(packet, streamer);
        return;
    }
    // A packet Tremor cannot decode gives no samples.
    if (vorbis_->synthesize(packet)) deliverSamples(streamer);
}

void OGGReader::readVorbisHeader(ogg_packet& packet, AudioStreamer& streamer) {
    if (!vorbis_->headerIn(packet)) {
        HVLog("Ogg stream: not a Vorbis stream or a damaged header");
        streamer.failWithErrorCode(AudioStreamer::AS_AUDIO_DATA_NOT_FOUND);
        return;
    }
    // Vorbis opens with three header packets, so the format is passed on only after the last of
    // them.
    if (vorbis_->hasHeaders()) describe(streamer);
}

// The first logical stream sets the output format; a chained one is played on only with the same
// sample rate and channel count.
void OGGReader::describe(AudioStreamer& streamer) {
    AudioStreamBasicDescription format =
        AudioStreamBasicDescription::linearPCM(vorbis_->sampleRate(), uint32_t(vorbis_->channels()), 16);
    if (!described_) {
        streamer.setAudioDescription(format);
        format_ = format;
        described_ = true;
    } else if (format.sampleRate != format_.sampleRate || format.channelsPerFrame != format_.channelsPerFrame) {
        HVLog("Ogg stream: a chained stream changes its format");
        streamer.failWithErrorCode(AudioStreamer::AS_AUDIO_DATA_NOT_FOUND);
    }
}

void OGGReader::deliverSamples(AudioStreamer& streamer) {
    int32_t** channels = nullptr;
    size_t channelCount = size_t(vorbis_->channels());
    while (!streamer.isFinishing()) {
        int samples = vorbis_->pcmOut(channels);
        if (samples <= 0) return;
        // The count is per channel: 1024 samples in two channels make 2048 values, or 4096 bytes,
        // with both channels of one sample side by side.
        pcm_.resize(size_t(samples) * channelCount);
        int16_t* out = pcm_.data();
        for (int i = 0; i < samples; ++i) {
            for (size_t channel = 0; channel < channelCount; ++channel) *out++ = pcm16(channels[channel][i]);
        }
        streamer.handleAudioPackets(reinterpret_cast<const uint8_t*>(pcm_.data()), uint32_t(pcm_.size() * 2),
                                    uint32_t(samples), nullptr);
        // Without this, pcmOut would offer the same samples again and the loop would repeat them.
        vorbis_->consume(samples);
    }
}

}  // namespace hv
