#include "Platform/Audio/FFmpegModule.h"

#include <map>
#include <mutex>

#include "Platform/Foundation/LoadableModule.h"
#include "Platform/Foundation/Log.h"

namespace hv {

FFmpegModule* FFmpegModule::shared() {
    auto entry = reinterpret_cast<Entry>(LoadableModule::load(kName, kEntry).entry());
    if (!entry) return nullptr;
    // One module object per loaded module (a test may load it from a
    // second folder), made once and kept for the process, as the module is:
    // never destroyed, as a thread may still load it while the process ends.
    static std::mutex& mutex = *new std::mutex;
    static auto& made = *new std::map<Entry, std::unique_ptr<FFmpegModule>>;
    std::lock_guard lock(mutex);
    std::unique_ptr<FFmpegModule>& module = made[entry];
    if (!module) module.reset(entry(Settings{[](const char* line) { HVLogLine(line); }}));
    return module.get();
}

}  // namespace hv
