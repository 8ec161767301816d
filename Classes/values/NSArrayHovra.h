#pragma once

#include <cstddef>

#include "Platform/Foundation/Value.h"

namespace hv {

// Reads of a reply array; an index past the end, or a receiver that is not
// an array, gives nil. Any thread.

// The element, nil for null.
Value nonNullObjextAtIndex(const Value& array, size_t index);
// The element when it is a dictionary, else nil.
Value dictionaryAtIndex(const Value& array, size_t index);

}  // namespace hv
