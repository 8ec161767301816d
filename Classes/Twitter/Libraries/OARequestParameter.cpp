/*
 * Keeps the name and value as given and escapes them anew on each call.
 */
#include "Classes/Twitter/Libraries/OARequestParameter.h"

#include <utility>

#include "Platform/Foundation/PercentEscaping.h"

namespace hv {

OARequestParameter::OARequestParameter(std::string name, std::string value)
    : name_(std::move(name)), value_(std::move(value)) {}

std::string OARequestParameter::escaped(std::string_view text) {
    // The listed characters stay as they are: "a b/c" gives "a%20b/c".
    return percentEscapedComponent(text, "!$&'()*+,/:;=?@");
}

std::string OARequestParameter::URLEncodedNameValuePair() const { return URLEncodedName() + "=" + URLEncodedValue(); }

}  // namespace hv
