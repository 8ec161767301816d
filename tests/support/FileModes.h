#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace hv {

// The permission bits of the file at the path (not following a symlink); 0
// when there is none.
mode_t permissionsOf(const std::string& path);

// While it lives, every temporary file that FileSystem::writeFileAtomically
// writes is looked at just before its rename, and the file creation mask is 0,
// so a mode seen is the one the code asked for rather than one the mask
// narrowed.
class TemporaryFileWatch {
public:
    struct Sighting {
        std::string path;
        mode_t mode;
    };

    TemporaryFileWatch();
    ~TemporaryFileWatch();
    TemporaryFileWatch(const TemporaryFileWatch&) = delete;
    TemporaryFileWatch& operator=(const TemporaryFileWatch&) = delete;

    const std::vector<Sighting>& sightings() const { return sightings_; }

private:
    mode_t savedMask_;
    std::vector<Sighting> sightings_;
};

}  // namespace hv
