#pragma once

#include <optional>

#include "Platform/Foundation/IndexPath.h"

namespace hv {

class HVPlayer;
class TableViewCell;

// What a key handler of the players page is given: a visible row of the
// current server's groups, its row path, and the player whose key changed
// (not necessarily the row's). None of it is owned.
struct fwdMultiPlayerParams {
    TableViewCell* cell = nullptr;
    HVPlayer* player = nullptr;
    std::optional<IndexPath> indexPath;
};

}  // namespace hv
