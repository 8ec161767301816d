/*
 * Fetches an array element and turns one of an unwanted kind into nil, so callers test for nil
 * alone.
 */
#include "NSArrayHovra.h"

namespace hv {

Value nonNullObjextAtIndex(const Value& array, size_t index) {
    Value element = array.objectAtIndex(index);
    return element.isNull() ? Value() : element;
}

Value dictionaryAtIndex(const Value& array, size_t index) {
    Value element = array.objectAtIndex(index);
    return element.isDictionary() ? element : Value();
}

}  // namespace hv
