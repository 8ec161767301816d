#include "Classes/Twitter/Libraries/OARequestParameter.h"

#include <utility>

#include "Platform/Foundation/PercentEscaping.h"

namespace hv {

namespace {

bool OARequestParameterKeepsByte(unsigned char byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) return true;
    return std::string_view("!$&'()*+,-./:;=?@_~").find(char(byte)) != std::string_view::npos;
}

}  // namespace

OARequestParameter::OARequestParameter(std::string name, std::string value)
    : name_(std::move(name)), value_(std::move(value)) {}

std::string OARequestParameter::escaped(std::string_view text) {
    return percentEscapedWhere(text, OARequestParameterKeepsByte);
}

std::string OARequestParameter::URLEncodedNameValuePair() const { return URLEncodedName() + "=" + URLEncodedValue(); }

}  // namespace hv
