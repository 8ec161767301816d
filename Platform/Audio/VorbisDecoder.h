#pragma once

#include <cstdint>
#include <memory>

#include <ogg/ogg.h>

namespace hv {

// Owns the state of Tremor, the integer Vorbis decoder, for one logical
// stream: the stream's info and comment from its three headers, then the
// synthesis state and its block. One thread at a time.
class VorbisDecoder {
public:
    VorbisDecoder();
    ~VorbisDecoder();
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // Takes the next header packet; false when it is not a valid one.
    bool headerIn(ogg_packet& packet);
    // True once the three headers are in and synthesis is set up.
    bool hasHeaders() const { return synthesisReady_; }
    int sampleRate() const;
    int channels() const;
    // Decodes an audio packet into the synthesis state; false when it is
    // not decodable (it then gives no samples).
    bool synthesize(ogg_packet& packet);
    // The decoded samples waiting, one array per channel, as 32-bit values
    // with 9 fraction bits below 16-bit PCM; their count per channel.
    int pcmOut(int32_t**& channels);
    void consume(int samples);
    // Drops the decoded samples and the overlap with the previous packet,
    // before packets from another place of the stream.
    void restart();

private:
    struct State;
    std::unique_ptr<State> state_;
    int headersIn_ = 0;
    bool synthesisReady_ = false;
};

}  // namespace hv
