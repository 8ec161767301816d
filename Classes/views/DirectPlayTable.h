#pragma once

#include "Platform/Foundation/IndexPath.h"

namespace hv {

// A table whose screen plays a row held down (or opens its context menu):
// what a control inside a row, which keeps its touches from the table's own
// long press, asks of the table it sits in. The table screens' table hands
// the row to its screen's directPlayWithIndexPath.
class DirectPlayTable {
public:
    virtual ~DirectPlayTable() = default;
    virtual void directPlayWithIndexPath(const IndexPath& path) = 0;
};

}  // namespace hv
