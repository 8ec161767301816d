#pragma once

#include <string>
#include <string_view>

namespace hv {

// Case of the ASCII letters of a text (host names, MAC texts, language codes,
// header names); other bytes are kept as they are. Any thread.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

}  // namespace hv
