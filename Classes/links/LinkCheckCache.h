#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Classes/links/LinkData.h"

namespace hv {

// The link checker's memory of its last completed checks: the record of
// each link (the record itself, not a copy), the 100 stored last; a store
// puts its link first, a lookup changes no order. Kept for the whole run.
// Any thread: one lock guards it, never held across network activity.
class LinkCheckCache {
public:
    static constexpr size_t Capacity = 100;

    static LinkCheckCache& shared();

    void store(const std::shared_ptr<LinkData>& entry);
    // The record stored last for the link's text; nullptr when none is.
    std::shared_ptr<LinkData> lookup(const std::string& link) const;
    size_t size() const;
    // Forgets everything (test isolation).
    void clear();

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<LinkData>> records_;
    std::list<std::string> order_;  // most recently stored first
};

}  // namespace hv
