/*
 * Takes an exclusive flock on a file in the directory, in one attempt made by the constructor.
 * state_ starts as Unavailable, so the early returns only have to fill in problem_.
 */
#include "Platform/Storage/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

#include "Platform/Storage/FileSystem.h"

namespace hv {

// Read only: a lock file of another mode, or a directory others made,
// still takes the lock.
DirectoryLock::DirectoryLock(const std::string& directory) {
    if (!FileSystem::makeDirectories(directory)) {
        problem_ = "cannot make the directory " + directory;
        return;
    }
    std::string path = FileSystem::joinPath(directory, kFileName);
    file_.reset(open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, FileSystem::kOwnerOnlyFileMode));
    if (!file_) {
        problem_ = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    int result;
    do {
        // LOCK_NB makes a lock held elsewhere fail with EWOULDBLOCK instead of waiting; only a
        // call broken off by a signal is repeated.
        result = flock(file_.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        // file_ stays open from here on, since closing it would give up the lock.
        state_ = State::Held;
        return;
    }
    if (errno == EWOULDBLOCK) {
        state_ = State::HeldElsewhere;
    } else {
        problem_ = "cannot lock " + path + ": " + std::strerror(errno);
    }
    file_.reset();
}

}  // namespace hv
