#pragma once

#include <string>

#include "Platform/Foundation/UniqueFd.h"

namespace hv {

// A directory held by one process: an exclusive lock (flock) on a file in
// it, which the kernel lets go when the holder closes it or ends, however
// it ends. A lock file that a crashed run left behind blocks nothing: only
// a live holder counts, never the file. Programs the holder starts do not
// inherit the lock. Any thread; one holder is not shared between threads.
class DirectoryLock {
public:
    enum class State { Held, HeldElsewhere, Unavailable };
    // The file in the directory that stands for it.
    static constexpr const char* kFileName = "hovra.lock";

    // Makes the directory (the owner's alone) when missing and tries once,
    // without waiting.
    explicit DirectoryLock(const std::string& directory);

    State state() const { return state_; }
    // Why the lock could not be had, when Unavailable.
    const std::string& problem() const { return problem_; }

private:
    UniqueFd file_;
    State state_ = State::Unavailable;
    std::string problem_;
};

}  // namespace hv
