#pragma once

#include "Platform/Foundation/IndexPath.h"
#include "TableLayout.h"

namespace hv {

// A row dragged by its reorder control. The row follows the finger; the
// place it proposes is where the other rows of the target section that
// have their middle above its top would stay before it. The table's
// delegate turns each new proposal into the target, and the rows (and the
// headers between) are shown moved to make room there. Places are the row's
// place once moved (the platform's destination path); offsets are from the
// rows' places in the layout before the move.
class TableRowMove {
public:
    TableRowMove(const TableLayout& layout, IndexPath from, double fingerY);

    const IndexPath& from() const { return from_; }
    const IndexPath& proposed() const { return proposed_; }
    // Where the row goes when it is let go now; its own place at first.
    const IndexPath& target() const { return target_; }
    void setTarget(IndexPath target) { target_ = std::move(target); }
    double height() const { return height_; }
    // The dragged row's top as the finger puts it.
    double top() const { return top_; }
    void follow(const TableLayout& layout, double fingerY);

    // How far a row that stays, or a section's header, shows from its place
    // while the row is proposed at the place.
    double rowOffset(const IndexPath& path, const IndexPath& place) const;
    double headerOffset(int section, const IndexPath& place) const;
    // Where a row that stays is once the row is moved to the place.
    IndexPath pathAfter(const IndexPath& path, const IndexPath& place) const;

private:
    // Where a row is with the dragged row taken out.
    IndexPath withoutMoving(const IndexPath& path) const;

    IndexPath from_;
    IndexPath proposed_;
    IndexPath target_;
    double fromTop_;
    double height_;
    double grabOffset_;
    double top_;
};

}  // namespace hv
