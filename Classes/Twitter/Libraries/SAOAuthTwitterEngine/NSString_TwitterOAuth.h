#pragma once

#include <string_view>

namespace hv {

// Every byte an ASCII digit; the empty text counts as numeric. Any thread.
bool oauthtwitter_isNumeric(std::string_view text);

}  // namespace hv
