#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/server/HVNotifierRecord.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Value.h"

namespace hv {

// Who listens on a streaming connection: records of (channel, message id,
// target, action). A message goes to every record of its channel whose id is
// 0 or its own; the answer to a command (a message with an id on the
// command response channel) is one-shot and takes its record away.
//
// Records are removed by their token, by id or by target, also from inside
// an action: a record removed during a dispatch is passed over at once and
// leaves the list when the dispatch ends; one added waits for the next
// message. Records whose target is gone are dropped. Main thread only.
class NotifierRegistry {
public:
    NotifierRegistry() = default;
    NotifierRegistry(const NotifierRegistry&) = delete;
    NotifierRegistry& operator=(const NotifierRegistry&) = delete;

    // Nothing without target or action; an id-0 record that is already there
    // is not added twice: it is held by one more token then, and goes with
    // the last token (or a removal by id or target).
    [[nodiscard]] Registration add(const std::string& channel, int cmdID, const void* target,
                                   HVMessageSelector action);
    // The first record of that id.
    void removeForID(int cmdID);
    // Every record of the target, on that channel only unless it is "".
    void removeForTarget(const void* target, std::string_view channel);
    // Every record whose channel starts with the prefix.
    void removeForChannelPrefix(std::string_view prefix);

    // Hands the message to the records that want it; with oneShot, the last
    // of them is removed afterwards.
    void dispatch(const std::string& channel, int cmdID, bool oneShot, const Value& message);

    const std::vector<std::shared_ptr<HVNotifierRecord>>& records() const { return records_; }

private:
    void remove(const std::shared_ptr<HVNotifierRecord>& record);
    template <class Matches>
    void removeWhere(Matches matches);
    void dropGoneTargets();

    std::vector<std::shared_ptr<HVNotifierRecord>> records_;
    int dispatchDepth_ = 0;
    bool removedDuringDispatch_ = false;
    std::shared_ptr<const char> life_ = std::make_shared<const char>();
};

}  // namespace hv
