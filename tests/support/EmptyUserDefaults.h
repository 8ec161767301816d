#pragma once

#include "Platform/Storage/FileSystem.h"
#include "Platform/Storage/UserDefaults.h"

namespace hv {

// The user defaults of a first start: none stored on disk, none in memory,
// none registered. The test cases of one process share the home directory,
// so a setting one case stored (the current player, a switch, a tutorial
// marked as seen) would otherwise decide the next case's start.
inline void emptyUserDefaults() {
    FileSystem::removeFile(FileSystem::defaultsFilePath());
    UserDefaults::standard().reload();
}

}  // namespace hv
