/*
 * Builds errors around a userInfo dictionary, from which the description and the underlying error
 * are looked up when asked for.
 */
#include "Error.h"

namespace hv {

// Anything but a dictionary is replaced by an empty one, so the lookups below can ask for keys
// without checking.
Error::Error(std::string domain, int64_t code, Value userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(userInfo.isDictionary() ? userInfo : Value::dictionary()) {}

std::shared_ptr<Error> Error::make(std::string domain, int64_t code, const std::string& description,
                                   std::shared_ptr<Error> underlying) {
    Value info = Value::dictionary({{kLocalizedDescriptionKey, description}});
    if (underlying) info.setObject(Value::object(underlying), kUnderlyingErrorKey);
    return std::make_shared<Error>(std::move(domain), code, info);
}

// Without a string under the description key the text is made from domain and code: "Net" and 7
// end in "(Net error 7.)".
std::string Error::localizedDescription() const {
    Value text = userInfo_.objectForKey(kLocalizedDescriptionKey);
    if (text.isString()) return text.string();
    return "The operation couldn't be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::shared_ptr<Error> Error::underlyingError() const {
    return userInfo_.objectForKey(kUnderlyingErrorKey).objectAs<Error>();
}

std::string Error::description() const {
    return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
}

}  // namespace hv
