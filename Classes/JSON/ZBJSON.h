#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"
#include "ZbJsonBase.h"
#include "ZbJsonParser.h"
#include "ZbJsonWriter.h"

namespace hv {

// One reader and one writer behind one object. After a failed call the
// facade's errorTrace() is a copy of the failing component's trace and the
// error out-parameter, when given, receives its last error; a success leaves
// both untouched. One instance serves one thread at a time.
class ZBJSON : public ZbJsonBase {
public:
    ZBJSON() = default;

    Value objectWithString(std::string_view text);
    std::optional<std::string> stringWithObject(const Value& value);

    // allowScalar: any value rather than only an object or array.
    Value objectWithString(std::string_view text, bool allowScalar, ErrorPtr* error);
    std::optional<std::string> stringWithObject(const Value& value, bool allowScalar, ErrorPtr* error);

    Value fragmentWithString(std::string_view text, ErrorPtr* error);
    Value objectWithString(std::string_view text, ErrorPtr* error);
    std::optional<std::string> stringWithFragment(const Value& value, ErrorPtr* error);
    std::optional<std::string> stringWithObject(const Value& value, ErrorPtr* error);

    // The reader's limit; setting it sets both components'.
    uint32_t maxDepth() const override { return jsonParser_.maxDepth(); }
    void setMaxDepth(uint32_t maxDepth) override;
    bool humanReadable() const { return jsonWriter_.humanReadable(); }
    void setHumanReadable(bool humanReadable) { jsonWriter_.setHumanReadable(humanReadable); }
    bool sortKeys() const { return jsonWriter_.sortKeys(); }
    void setSortKeys(bool sortKeys) { jsonWriter_.setSortKeys(sortKeys); }

    ZbJsonParser& jsonParser() { return jsonParser_; }
    ZbJsonWriter& jsonWriter() { return jsonWriter_; }

private:
    void adoptTrace(const ZbJsonBase& component, ErrorPtr* error);

    ZbJsonParser jsonParser_;
    ZbJsonWriter jsonWriter_;
};

}  // namespace hv
