#pragma once

#include <string>
#include <utility>

#include "Classes/server/HVRequestSelectors.h"

namespace hv {

// One listener of the streaming connection: the messages of a channel, those
// with one message id or (id 0) all of them, go to the target's action. The
// target is not owned. Main thread only, as the registry that holds it.
class HVNotifierRecord {
public:
    HVNotifierRecord(std::string channel, int cmdID, const void* target, HVMessageSelector action)
        : channel_(std::move(channel)), cmdID_(cmdID), target_(target), action_(std::move(action)) {}

    const std::string& channel() const { return channel_; }
    int cmdID() const { return cmdID_; }
    const void* target() const { return target_; }
    const HVMessageSelector& action() const { return action_; }

    // A record is marked the moment it is removed, so that a dispatch walking
    // the registry passes over it even before it leaves the list.
    bool isRemoved() const { return removed_; }
    void markRemoved() { removed_ = true; }
    // The tokens that hold the record: registering the same record again
    // adds one, and the record goes with the last of them.
    void addHolder() { ++holders_; }
    bool dropHolder() { return --holders_ == 0; }

    bool wants(const std::string& channel, int cmdID) const {
        return !removed_ && channel_ == channel && (cmdID_ == 0 || cmdID == 0 || cmdID_ == cmdID);
    }
    bool isSameAs(const std::string& channel, int cmdID, const void* target, const HVMessageSelector& action) const {
        return !removed_ && channel_ == channel && cmdID_ == cmdID && target_ == target &&
               action_.name() == action.name();
    }

private:
    std::string channel_;
    int cmdID_;
    const void* target_;
    HVMessageSelector action_;
    bool removed_ = false;
    int holders_ = 0;
};

}  // namespace hv
