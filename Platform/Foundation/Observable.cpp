/*
 * Keeps observers per key and calls them when a subclass reports a change through didChange. The
 * list has no lock, so registering, removing and notifying must stay on one thread. Entries are
 * shared, so a removal can reach a notification already under way.
 */
#include "Observable.h"

#include <algorithm>

namespace hv {

Registration Observable::addObserver(std::string_view key, const void* observer, Handler handler) {
    auto entry = std::make_shared<Entry>(Entry{std::string(key), observer, std::move(handler)});
    entries_.push_back(entry);
    return Registration(life_, [this, weak = std::weak_ptr<Entry>(entry)] {
        if (std::shared_ptr<Entry> mine = weak.lock())
            removeWhere([&](const Entry& candidate) { return &candidate == mine.get(); });
    });
}

template <class Matches>
void Observable::removeWhere(Matches matches) {
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& entry) {
        if (!matches(*entry)) return false;
        // Stops a didChange in progress, whose copy still holds this entry, from calling it.
        entry->active = false;
        return true;
    });
}

void Observable::removeObserver(const void* observer) {
    removeWhere([&](const Entry& entry) { return entry.observer == observer; });
}

void Observable::removeObserver(const void* observer, std::string_view key) {
    removeWhere([&](const Entry& entry) { return entry.observer == observer && entry.key == key; });
}

size_t Observable::observerCount(std::string_view key) const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry->key == key; }));
}

void Observable::didChange(std::string_view key, const Value& oldValue, const Value& newValue) {
    // Walking a copy lets a handler add or remove observers; one added meanwhile first hears the
    // next change of its key.
    std::vector<std::shared_ptr<Entry>> matching;
    for (const auto& entry : entries_)
        if (entry->key == key) matching.push_back(entry);
    for (const auto& entry : matching)
        if (entry->active) entry->handler(key, oldValue, newValue);
}

}  // namespace hv
