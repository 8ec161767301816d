/*
 * Runs Tremor in its required order: three header packets through headerIn(), which sets up
 * synthesis on the third, then for each audio packet synthesize(), pcmOut() and consume().
 * synthesisReady_ records whether the later half of the state exists.
 */
#include "Platform/Audio/VorbisDecoder.h"

#include <tremor/ivorbiscodec.h>

namespace hv {

namespace {

constexpr int kVorbisHeaderCount = 3;

}  // namespace

struct VorbisDecoder::State {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
};

VorbisDecoder::VorbisDecoder() : state_(std::make_unique<State>()) {
    vorbis_info_init(&state_->info);
    vorbis_comment_init(&state_->comment);
}

// The block and the synthesis state exist only after the third header. The info goes last, because
// the synthesis state points to it.
VorbisDecoder::~VorbisDecoder() {
    if (synthesisReady_) {
        vorbis_block_clear(&state_->block);
        vorbis_dsp_clear(&state_->dsp);
    }
    vorbis_comment_clear(&state_->comment);
    vorbis_info_clear(&state_->info);
}

bool VorbisDecoder::headerIn(ogg_packet& packet) {
    if (vorbis_synthesis_headerin(&state_->info, &state_->comment, &packet) != 0) return false;
    if (++headersIn_ < kVorbisHeaderCount) return true;
    if (vorbis_synthesis_init(&state_->dsp, &state_->info) != 0) return false;
    vorbis_block_init(&state_->dsp, &state_->block);
    synthesisReady_ = true;
    return true;
}

int VorbisDecoder::sampleRate() const { return int(state_->info.rate); }

int VorbisDecoder::channels() const { return state_->info.channels; }

// The first audio packet after the headers or a restart() gives no samples, as output needs the
// overlap of two blocks.
bool VorbisDecoder::synthesize(ogg_packet& packet) {
    return vorbis_synthesis(&state_->block, &packet) == 0 && vorbis_synthesis_blockin(&state_->dsp, &state_->block) == 0;
}

// Samples stay waiting until consume() takes them off.
int VorbisDecoder::pcmOut(int32_t**& channels) {
    return vorbis_synthesis_pcmout(&state_->dsp, &channels);
}

void VorbisDecoder::consume(int samples) { vorbis_synthesis_read(&state_->dsp, samples); }

void VorbisDecoder::restart() {
    if (synthesisReady_) vorbis_synthesis_restart(&state_->dsp);
}

}  // namespace hv
