#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Registration.h"

namespace hv {

// A class-level listener list with event masks: one record {mask, target}
// per target, targets not owned. Registering again ORs the mask into the
// target's record; the record goes with the last token of its registrations,
// or with unregisterNotifier. An announcement walks a
// copy of the list and skips a target that was unregistered (or lost the
// event's bit) meanwhile, so a listener may unregister itself, or another,
// from inside its callback. The thread of its owner.
template <class Target>
class NotifierList {
public:
    struct Record {
        unsigned int mask;
        Target* target;
        int holders = 0;  // tokens of the record's registrations
    };

    [[nodiscard]] Registration registerNotifier(Target* target, unsigned int mask) {
        if (!target) return Registration();
        auto known = std::find_if(records_.begin(), records_.end(),
                                  [&](const Record& record) { return record.target == target; });
        if (known != records_.end()) {
            known->mask |= mask;
            ++known->holders;
        } else {
            records_.push_back({mask, target, 1});
        }
        return Registration(life_, [this, target] { dropHolder(target); });
    }

    void unregisterNotifier(Target* target) {
        std::erase_if(records_, [&](const Record& record) { return record.target == target; });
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
    void dropHolder(Target* target) {
        for (auto& record : records_) {
            if (record.target != target) continue;
            if (--record.holders == 0) unregisterNotifier(target);
            return;
        }
    }

    std::vector<Record> records_;
    std::shared_ptr<const char> life_ = std::make_shared<const char>();
};

}  // namespace hv
