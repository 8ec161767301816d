/*
 * Forwards reading to one long-lived parser and writing to one long-lived writer, and takes over
 * the trace of whichever failed. The overloads with allowScalar choose between the fragment and
 * the container form, and those without an error argument pass a null pointer. The calls end in
 * the four methods at the bottom, which test the result and adopt the trace.
 */
#include "ZBJSON.h"

namespace hv {

void ZBJSON::setMaxDepth(uint32_t maxDepth) {
    ZbJsonBase::setMaxDepth(maxDepth);
    jsonParser_.setMaxDepth(maxDepth);
    jsonWriter_.setMaxDepth(maxDepth);
}

void ZBJSON::adoptTrace(const ZbJsonBase& component, ErrorPtr* error) {
    // The trace is replaced first because the out-parameter is read from the facade's own copy;
    // its last entry is the outermost error, from which the causes can be followed inwards.
    replaceErrorTrace(component.errorTrace());
    if (error) *error = errorTrace().empty() ? nullptr : errorTrace().back();
}

Value ZBJSON::objectWithString(std::string_view text) { return objectWithString(text, nullptr); }

std::optional<std::string> ZBJSON::stringWithObject(const Value& value) { return stringWithObject(value, nullptr); }

Value ZBJSON::objectWithString(std::string_view text, bool allowScalar, ErrorPtr* error) {
    return allowScalar ? fragmentWithString(text, error) : objectWithString(text, error);
}

std::optional<std::string> ZBJSON::stringWithObject(const Value& value, bool allowScalar, ErrorPtr* error) {
    return allowScalar ? stringWithFragment(value, error) : stringWithObject(value, error);
}

Value ZBJSON::fragmentWithString(std::string_view text, ErrorPtr* error) {
    Value value = jsonParser_.fragmentWithString(text);
    if (value.isNil()) adoptTrace(jsonParser_, error);
    return value;
}

Value ZBJSON::objectWithString(std::string_view text, ErrorPtr* error) {
    Value value = jsonParser_.objectWithString(text);
    if (value.isNil()) adoptTrace(jsonParser_, error);
    return value;
}

std::optional<std::string> ZBJSON::stringWithFragment(const Value& value, ErrorPtr* error) {
    auto text = jsonWriter_.stringWithFragment(value);
    if (!text) adoptTrace(jsonWriter_, error);
    return text;
}

std::optional<std::string> ZBJSON::stringWithObject(const Value& value, ErrorPtr* error) {
    auto text = jsonWriter_.stringWithObject(value);
    if (!text) adoptTrace(jsonWriter_, error);
    return text;
}

}  // namespace hv
