#pragma once

#include <string>
#include <string_view>

namespace hv {

// One name/value pair of a request, as the signature and the request's query
// or form body carry it. Any thread.
class OARequestParameter {
public:
    OARequestParameter(std::string name, std::string value);

    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }

    // The pair's escaping: everything but the letters, digits and
    // "!$&'()*+,-./:;=?@_~" becomes "%XX" of its UTF-8 bytes; nothing is
    // decoded first, so "%" becomes "%25".
    static std::string escaped(std::string_view text);
    std::string URLEncodedName() const { return escaped(name_); }
    std::string URLEncodedValue() const { return escaped(value_); }
    // "name=value", both escaped.
    std::string URLEncodedNameValuePair() const;

    bool operator==(const OARequestParameter& other) const = default;

private:
    std::string name_;
    std::string value_;
};

}  // namespace hv
