/*
 * Settles in the constructor whether this run holds the directory, asking the lock first and the
 * bus name second. Where another run holds it, the early returns leave the state at its initial
 * HeldElsewhere.
 */
#include "DirectoryHolder.h"

#include "Platform/Foundation/Log.h"

namespace hv {

DirectoryHolder::DirectoryHolder(const std::string& directory, const std::string& applicationId)
    : lock_(std::in_place, directory) {
    if (lock_->state() == DirectoryLock::State::HeldElsewhere) return;
    instance_ = std::make_unique<DesktopInstance>(applicationId);
    if (instance_->nameOwner() == DesktopInstance::NameOwner::AnotherProgram) {
        // The instance goes before the lock, in the same order as at destruction.
        instance_.reset();
        lock_.reset();
        return;
    }
    if (lock_->state() == DirectoryLock::State::Held) {
        state_ = State::HeldHere;
        return;
    }
    bool named = instance_->nameOwner() == DesktopInstance::NameOwner::ThisRun;
    state_ = named ? State::HeldHere : State::Unguarded;
    HVLog("Cannot lock the data directory (%s): %s", lock_->problem().c_str(),
          named ? "its name on the session bus keeps other starts off it."
                : "with no session bus to hold it by either, another start could run on it too.");
}

}  // namespace hv
