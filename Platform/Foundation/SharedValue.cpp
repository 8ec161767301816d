/*
 * Moves node references in bulk for share() and reset().
 */
#include "SharedValue.h"

#include <algorithm>

namespace hv {

void SharedValue::takeBatch() {
    value_.takeReferences(batch_);
    prepaid_ = batch_;
    batch_ = std::min(2 * batch_, kMaxBatch);
}

// Must run while value_ still holds the batch's node.
void SharedValue::givePrepaidBack() {
    value_.dropReferences(prepaid_);
    prepaid_ = 0;
}

}  // namespace hv
