#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Value.h"

namespace hv {

// The platform's error object: a domain, a code and a userInfo dictionary.
// It is an Object, so an error can stand in a userInfo (the underlying error).
// Any thread once made, as long as no holder changes the userInfo it shares.
class Error final : public Object {
public:
    static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
    static constexpr const char* kLocalizedFailureReasonKey = "NSLocalizedFailureReason";
    static constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";

    Error(std::string domain, int64_t code, Value userInfo = Value());
    static std::shared_ptr<Error> make(std::string domain, int64_t code, const std::string& description,
                                       std::shared_ptr<Error> underlying = nullptr);

    const std::string& domain() const { return domain_; }
    int64_t code() const { return code_; }
    const Value& userInfo() const { return userInfo_; }
    std::string localizedDescription() const;
    std::shared_ptr<Error> underlyingError() const;
    std::string description() const override;

private:
    std::string domain_;
    int64_t code_;
    Value userInfo_;
};

using ErrorPtr = std::shared_ptr<Error>;

}  // namespace hv
