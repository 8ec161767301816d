#pragma once

#include <string>
#include <string_view>

namespace hv {

// A text made safe as one component of a URL (a query value, a mailto:
// header): every byte but RFC 3986's unreserved characters (letters,
// digits, "-", "." , "_", "~") and those the caller keeps becomes "%" and
// two upper-case hexadecimal digits, so a value's "&", "=", "?", "+" and
// line breaks cannot change the URL it is put in. UTF-8 goes byte by byte.
// Any thread.
std::string percentEscapedComponent(std::string_view text, std::string_view kept = {});

}  // namespace hv
