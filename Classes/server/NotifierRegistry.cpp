/*
 * Keeps the list of listeners and hands messages to them while they may add, remove or dispatch
 * again. Removal has two stages: a record is marked at once, and it is erased at once only when no
 * dispatch runs; otherwise the outermost dispatch erases it at its end. Since the list can only
 * grow during a dispatch, positions in it stay valid.
 */
#include "Classes/server/NotifierRegistry.h"

#include <algorithm>

namespace hv {

Registration NotifierRegistry::add(const std::string& channel, int cmdID, const void* target,
                                   HVMessageSelector action) {
    if (!target || !action) return Registration();
    dropGoneTargets();
    std::shared_ptr<HVNotifierRecord> record;
    // Only id-0 records are shared between callers; a record with an id is always a new one.
    if (cmdID == 0) {
        auto same = std::find_if(records_.begin(), records_.end(),
                                 [&](const auto& known) { return known->isSameAs(channel, 0, target, action); });
        if (same != records_.end()) record = *same;
    }
    if (!record) {
        record = std::make_shared<HVNotifierRecord>(channel, cmdID, target, std::move(action));
        records_.push_back(record);
    }
    record->addHolder();
    // The token holds the record weakly, so it does nothing when the record was removed by id or
    // target and freed before.
    return Registration(life_, [this, weak = std::weak_ptr<HVNotifierRecord>(record)] {
        if (auto mine = weak.lock(); mine && mine->dropHolder()) remove(mine);
    });
}

void NotifierRegistry::remove(const std::shared_ptr<HVNotifierRecord>& record) {
    if (record->isRemoved()) return;
    record->markRemoved();
    if (dispatchDepth_ > 0) {
        removedDuringDispatch_ = true;
        return;
    }
    std::erase(records_, record);
}

template <class Matches>
void NotifierRegistry::removeWhere(Matches matches) {
    // Collected first, because remove may erase from records_ and would upset a loop over it.
    std::vector<std::shared_ptr<HVNotifierRecord>> matching;
    for (const auto& record : records_)
        if (!record->isRemoved() && matches(*record)) matching.push_back(record);
    for (const auto& record : matching) remove(record);
}

void NotifierRegistry::removeForID(int cmdID) {
    auto first = std::find_if(records_.begin(), records_.end(),
                              [&](const auto& record) { return !record->isRemoved() && record->cmdID() == cmdID; });
    // The copy keeps the record alive while remove erases the list's own pointer to it.
    if (first != records_.end()) remove(std::shared_ptr<HVNotifierRecord>(*first));
}

void NotifierRegistry::removeForTarget(const void* target, std::string_view channel) {
    removeWhere([&](const HVNotifierRecord& record) {
        return record.target() == target && (channel.empty() || record.channel() == channel);
    });
}

void NotifierRegistry::removeForChannelPrefix(std::string_view prefix) {
    removeWhere([&](const HVNotifierRecord& record) { return record.channel().starts_with(prefix); });
}

void NotifierRegistry::dropGoneTargets() {
    removeWhere([](const HVNotifierRecord& record) { return record.action().targetIsGone(); });
}

void NotifierRegistry::dispatch(const std::string& channel, int cmdID, bool oneShot, const Value& message) {
    ++dispatchDepth_;
    std::shared_ptr<HVNotifierRecord> answered;
    // The count is taken once, so a record added by an action is not reached in this round.
    for (size_t i = 0, count = records_.size(); i < count; ++i) {
        // A copy and not a reference: an action that adds a record may make the vector move its
        // elements.
        std::shared_ptr<HVNotifierRecord> record = records_[i];
        if (!record->wants(channel, cmdID)) continue;
        record->action()(message);
        if (oneShot) answered = record;
    }
    --dispatchDepth_;
    // The depth is already lowered, so the outermost dispatch erases this record directly, while a
    // nested one only marks it.
    if (answered) remove(answered);
    if (dispatchDepth_ == 0) {
        dropGoneTargets();
        if (removedDuringDispatch_) {
            std::erase_if(records_, [](const auto& record) { return record->isRemoved(); });
            removedDuringDispatch_ = false;
        }
    }
}

}  // namespace hv
