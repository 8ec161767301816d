#include "LoadableModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Log.h"

namespace hv {

namespace {

std::vector<std::filesystem::path> moduleFolders() {
    if (const char* chosen = std::getenv(LoadableModule::kDirectoryVariable)) return {chosen};
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) folders.push_back(program.parent_path());
    folders.push_back(HOVRA_MODULE_BUILD_DIR);
    return folders;
}

}  // namespace

LoadableModule::LoadableModule(const std::string& name, const std::string& entryName) {
    // A program with the module's code linked in exports its entry.
    entry_ = dlsym(RTLD_DEFAULT, entryName.c_str());
    if (entry_) return;
    std::string file = "hovra-" + name + ".so";
    for (const auto& folder : moduleFolders()) {
        std::filesystem::path path = folder / file;
        if (access(path.c_str(), F_OK) != 0) continue;
        // A library the module needs that is missing fails here, where it is
        // reported. Functions bind on their first call: binding all of
        // WebKit's at once took its loading from 160 to 280 ms of processor
        // time.
        void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            failure_ = why ? why : path.string() + ": cannot be loaded";
            break;
        }
        entry_ = dlsym(handle, entryName.c_str());
        if (!entry_) failure_ = path.string() + ": has no " + entryName;
        break;
    }
    if (!entry_ && failure_.empty()) failure_ = file + ": not found";
    if (!entry_) HVLog("The module %s could not be loaded: %s", name.c_str(), failure_.c_str());
}

const LoadableModule& LoadableModule::load(const std::string& name, const std::string& entryName) {
    // Never destroyed, as the modules are never unloaded: a thread may
    // still load one while the process ends.
    static std::mutex& mutex = *new std::mutex;
    static auto& modules = *new std::map<std::string, std::unique_ptr<LoadableModule>>;
    std::lock_guard lock(mutex);
    const char* folder = std::getenv(kDirectoryVariable);
    auto& module = modules[name + '\n' + (folder ? folder : "")];
    if (!module) module.reset(new LoadableModule(name, entryName));
    return *module;
}

}  // namespace hv
