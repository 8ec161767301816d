#pragma once

#include <initializer_list>
#include <vector>

namespace hv {

// A path of indexes into nested rows (the platform's index path): (block,
// row kind) or (block, row kind, member). Any thread; one path is not shared
// between threads without a lock.
using IndexPath = std::vector<int>;

}  // namespace hv
