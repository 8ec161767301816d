#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace hv {

// A class-level listener list with event masks: one record {mask, target}
// per target, targets not owned. Registering again ORs the mask into the
// target's record; unregistering removes the record. An announcement walks a
// copy of the list and skips a target that was unregistered (or lost the
// event's bit) meanwhile, so a listener may unregister itself, or another,
// from inside its callback.
template <class Target>
class NotifierList {
public:
    struct Record {
        unsigned int mask;
        Target* target;
    };

    void registerNotifier(Target* target, unsigned int mask) {
        if (!target) return;
        for (auto& record : records_) {
            if (record.target == target) {
                record.mask |= mask;
                return;
            }
        }
        records_.push_back({mask, target});
    }

    void unregisterNotifier(Target* target) {
        records_.erase(std::remove_if(records_.begin(), records_.end(),
                                      [&](const Record& record) { return record.target == target; }),
                       records_.end());
    }

    unsigned int maskFor(const Target* target) const {
        for (const auto& record : records_)
            if (record.target == target) return record.mask;
        return 0;
    }

    // Calls fn(target) for every target registered for any bit of event.
    void announce(unsigned int event, const std::function<void(Target*)>& fn) const {
        std::vector<Record> snapshot = records_;
        for (const auto& record : snapshot) {
            if (!(record.mask & event)) continue;
            if (!(maskFor(record.target) & event)) continue;  // gone meanwhile
            fn(record.target);
        }
    }

    const std::vector<Record>& records() const { return records_; }
    size_t size() const { return records_.size(); }
    void clear() { records_.clear(); }

private:
    std::vector<Record> records_;
};

}  // namespace hv
