#pragma once

#include "Platform/Foundation/Value.h"

namespace hv {

// Orders album ids that arrive as numbers or as texts: two numbers as
// numbers, anything else as the texts' "%@" forms with digit runs compared
// by value, so 2 comes before 10 either way. -1, 0 or 1. Any thread.
int numericCompare(const Value& a, const Value& b);

}  // namespace hv
