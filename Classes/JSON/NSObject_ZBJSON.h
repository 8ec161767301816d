#pragma once

#include <optional>
#include <string>

#include "Platform/Foundation/Value.h"

namespace hv {

// One-call writing of a request body or message. Each call uses a writer of
// its own (maxDepth 512, compact, keys in the dictionary's order), so any
// thread may call at any time. On failure: nullopt, and one log line with the
// error trace.

// The text of a dictionary or an array (or of a JsonProxy standing for one).
std::optional<std::string> JSONRepresentation(const Value& value);
// The text of any writable value.
std::optional<std::string> JSONFragment(const Value& value);

}  // namespace hv
