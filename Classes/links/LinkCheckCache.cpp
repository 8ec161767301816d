/*
 * Keeps a map from link text to record and a list of the same keys in store order; both change
 * together under one lock.
 */
#include "Classes/links/LinkCheckCache.h"

#include <algorithm>

namespace hv {

LinkCheckCache& LinkCheckCache::shared() {
    static LinkCheckCache cache;
    return cache;
}

void LinkCheckCache::store(const std::shared_ptr<LinkData>& entry) {
    const std::string& key = entry->contentUrl();
    std::lock_guard lock(mutex_);
    records_[key] = entry;
    // Without this, a link stored twice would be listed twice, and its older key could evict the
    // fresh record.
    order_.remove(key);
    order_.push_front(key);
    while (order_.size() > Capacity) {
        // Erased before the pop, which destroys the key being read.
        records_.erase(order_.back());
        order_.pop_back();
    }
}

std::shared_ptr<LinkData> LinkCheckCache::lookup(const std::string& link) const {
    std::lock_guard lock(mutex_);
    auto found = records_.find(link);
    return found == records_.end() ? nullptr : found->second;
}

size_t LinkCheckCache::size() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

void LinkCheckCache::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
    order_.clear();
}

}  // namespace hv
