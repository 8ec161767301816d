/*
 * Turns JSON text into a value through a local parser; a nil result is the failure test, and the
 * trace is logged before it goes away with the parser.
 */
#include "NSString_ZBJSON.h"

#include "Platform/Foundation/Log.h"
#include "ZbJsonParser.h"

namespace hv {

Value JSONValue(std::string_view text) {
    ZbJsonParser parser;
    Value value = parser.objectWithString(text);
    if (value.isNil()) HVLog("-JSONValue failed. Error trace is: %s", parser.errorTraceDescription().c_str());
    return value;
}

Value JSONFragmentValue(std::string_view text) {
    ZbJsonParser parser;
    Value value = parser.fragmentWithString(text);
    if (value.isNil()) HVLog("-JSONFragmentValue failed. Error trace is: %s", parser.errorTraceDescription().c_str());
    return value;
}

}  // namespace hv
