/*
 * Holds the volume and the mute as two process-wide atomics, which heardGain() combines into one
 * gain. A set stores its value first and then calls the followers on the same thread, so they read
 * the new gain. Setting the volume also posts the notification.
 */
#include "Platform/Audio/SystemVolume.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"

namespace hv {

namespace {

std::atomic<float>& level() {
    static std::atomic<float> shared{1.0f};
    return shared;
}

std::atomic<bool>& mute() {
    static std::atomic<bool> shared{false};
    return shared;
}

// The outputs that follow what is heard, for the whole process.
struct Followers {
    std::mutex mutex;
    std::map<int, std::function<void()>> calls;
    int next = 0;
};

Followers& followers() {
    // Never deleted, so a Registration that ends during static destruction still finds the mutex
    // and the map.
    static Followers* shared = new Followers;
    return *shared;
}

void tellFollowers() {
    Followers& all = followers();
    std::lock_guard lock(all.mutex);
    // Called under the lock: a follower that adds or ends a registration here would deadlock. In
    // return, once a registration has ended its call is no longer running.
    for (const auto& [id, changed] : all.calls) changed();
}

}  // namespace

float SystemVolume::volume() { return level().load(); }

void SystemVolume::setVolume(float volume, const std::string& reason) {
    float held = std::clamp(volume, 0.0f, 1.0f);
    level().store(held);
    tellFollowers();
    NotificationCenter::defaultCenter().postOnMain(
        kDidChangeNotification, nullptr,
        Value::dictionary({{kVolumeKey, Value(double(held))}, {kReasonKey, Value(reason)}}));
}

bool SystemVolume::muted() { return mute().load(); }

void SystemVolume::setMuted(bool muted) {
    // Followers hear of a mute only when it changes, but of each set of the volume.
    if (mute().exchange(muted) != muted) tellFollowers();
}

float SystemVolume::heardGain() {
    if (muted()) return 0.0f;
    float volume = SystemVolume::volume();
    return volume * volume * volume;
}

Registration SystemVolume::followHeardGain(std::function<void()> changed) {
    Followers& all = followers();
    std::lock_guard lock(all.mutex);
    int id = all.next++;
    all.calls.emplace(id, std::move(changed));
    return Registration([id] {
        Followers& all = followers();
        std::lock_guard lock(all.mutex);
        all.calls.erase(id);
    });
}

}  // namespace hv
