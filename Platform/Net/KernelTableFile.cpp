#include "KernelTableFile.h"

#include "Platform/Storage/FileSystem.h"

namespace hv {

void KernelTableFile::setPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    overriddenPath_ = path;
}

std::string KernelTableFile::path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return overriddenPath_.empty() ? defaultPath_ : overriddenPath_;
}

std::optional<std::string> KernelTableFile::read() const {
    auto bytes = FileSystem::readFile(path());
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace hv
