#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Platform/Audio/AudioFormat.h"

namespace hv {

// An AAC stream's AudioSpecificConfig (the codec configuration an MP4 track
// carries): the core layer and, when signalled explicitly, the spectral band
// replication (HE-AAC) and parametric stereo (HE-AAC v2) layers above it.
class AacAudioConfig {
public:
    static std::optional<AacAudioConfig> parse(std::span<const uint8_t> config);

    // The layers from the richest to the core, as the platform's parser lists
    // them: HE-AAC v2, HE-AAC, AAC.
    std::vector<AudioFormatListItem> formatList() const;

private:
    AacAudioConfig() = default;

    int coreSampleRate_ = 0;
    int channels_ = 0;
    int extensionSampleRate_ = 0;  // 0: no band replication
    bool parametricStereo_ = false;
};

}  // namespace hv
