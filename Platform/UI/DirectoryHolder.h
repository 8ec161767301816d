#pragma once

#include <memory>
#include <optional>
#include <string>

#include "DesktopInstance.h"
#include "Platform/Storage/DirectoryLock.h"

namespace hv {

// Whether this run holds a data directory, and then the hand-over it
// offers later starts on it. The directory's lock decides; where the lock
// cannot be had (a file system without a lock manager, a lock file that
// cannot be opened) the directory's name on the session bus decides in its
// place. A name another program owns means a run that holds the directory
// by the name alone, whatever the lock says here: this run keeps off it.
// With neither lock nor name the run goes on unguarded, saying so in the
// log. Main thread only.
class DirectoryHolder {
public:
    enum class State { HeldHere, HeldElsewhere, Unguarded };

    // Tries once, without waiting; the bus is asked only where the lock
    // does not tell that another run holds the directory.
    DirectoryHolder(const std::string& directory, const std::string& applicationId);

    State state() const { return state_; }
    // This run's hand-over; none where the directory is held elsewhere.
    DesktopInstance* instance() const { return instance_.get(); }

private:
    // Declared first, so that it is let go last: the name goes before the
    // lock, and no start finds the lock free with the name still taken.
    std::optional<DirectoryLock> lock_;
    std::unique_ptr<DesktopInstance> instance_;
    State state_ = State::HeldElsewhere;
};

}  // namespace hv
