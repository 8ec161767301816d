#include "Platform/Audio/SystemVolume.h"

#include <algorithm>
#include <atomic>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"

namespace hv {

namespace {

std::atomic<float>& level() {
    static std::atomic<float> shared{1.0f};
    return shared;
}

}  // namespace

float SystemVolume::volume() { return level().load(); }

void SystemVolume::setVolume(float volume, const std::string& reason) {
    float held = std::clamp(volume, 0.0f, 1.0f);
    level().store(held);
    NotificationCenter::defaultCenter().postOnMain(
        kDidChangeNotification, nullptr,
        Value::dictionary({{kVolumeKey, Value(double(held))}, {kReasonKey, Value(reason)}}));
}

}  // namespace hv
