#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace hv {

// The dictionary's entries in key order as "key<separator>value", joined by
// the joiner. With none given, the separator is ":" and the joiner empty. A
// null value gives the key alone. A receiver that is not a dictionary gives "".
// Any thread, as components() below.
std::string componentsJoinedByString(const Value& dictionary, std::optional<std::string_view> joiner,
                                     std::optional<std::string_view> separator);
// key:value pairs with nothing between them.
std::string components(const Value& dictionary);

}  // namespace hv
