#pragma once

#include <string_view>

#include "Platform/Foundation/Value.h"

namespace hv {

// One-call reading of a reply. Each call uses a reader of its own (maxDepth
// 512), so any thread may call at any time. On failure: nil, and one log line
// with the error trace.

// An object or an array; nil otherwise.
Value JSONValue(std::string_view text);
// Any JSON value.
Value JSONFragmentValue(std::string_view text);

}  // namespace hv
