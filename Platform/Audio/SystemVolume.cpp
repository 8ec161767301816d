#include "Platform/Audio/SystemVolume.h"

#include <algorithm>
#include <atomic>

namespace hv {

namespace {

std::atomic<float>& level() {
    static std::atomic<float> shared{1.0f};
    return shared;
}

}  // namespace

float SystemVolume::volume() { return level().load(); }

void SystemVolume::setVolume(float volume) { level().store(std::clamp(volume, 0.0f, 1.0f)); }

}  // namespace hv
