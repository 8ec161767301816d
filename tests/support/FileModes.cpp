/*
 * Reads permission bits and, while a TemporaryFileWatch lives, records the path and mode of the
 * temporary files that FileSystem's observer reports.
 */
#include "FileModes.h"

#include <sys/stat.h>

#include "Platform/Storage/FileSystem.h"

namespace hv {

mode_t permissionsOf(const std::string& path) {
    struct stat info;
    // 07777 keeps setuid, setgid and sticky besides the nine access bits.
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TemporaryFileWatch::TemporaryFileWatch() : savedMask_(umask(0)) {
    FileSystem::setTemporaryFileObserverForTesting(
        [this](const std::string& path) { sightings_.push_back({path, permissionsOf(path)}); });
}

TemporaryFileWatch::~TemporaryFileWatch() {
    // The observer captures this, so it must be unhooked before the object goes.
    FileSystem::setTemporaryFileObserverForTesting(nullptr);
    umask(savedMask_);
}

}  // namespace hv
