#pragma once

#include <cstdint>
#include <utility>

#include "Value.h"

namespace hv {

// One value that a thread hands out many times over (the keys a reader meets
// in every row of a reply). Each copy is a reference of its own, but they are
// taken from the node in batches: one atomic operation per batch instead of
// one per copy. The batch not handed out yet is given back when the value is
// replaced or dropped, so the node's count never falls below its holders.
// One thread at a time.
class SharedValue {
public:
    SharedValue() = default;
    SharedValue(const SharedValue&) = delete;
    SharedValue& operator=(const SharedValue&) = delete;
    ~SharedValue() { reset(Value()); }

    const Value& value() const { return value_; }
    void reset(Value value) {
        if (prepaid_ != 0) givePrepaidBack();
        batch_ = 1;
        value_ = std::move(value);
    }
    // A new reference to the value.
    Value share() {
        if (!value_.hasNode()) return value_;
        if (prepaid_ == 0) takeBatch();
        --prepaid_;
        return Value(value_.kind_, value_.node_);
    }

private:
    // Batches double from one to kMaxBatch, so that a value handed out once
    // or twice costs no more than plain copies.
    static constexpr uint32_t kMaxBatch = 64;
    void takeBatch();
    void givePrepaidBack();

    Value value_;
    uint32_t prepaid_ = 0;  // references taken from the node and not handed out yet
    uint32_t batch_ = 1;
};

}  // namespace hv
