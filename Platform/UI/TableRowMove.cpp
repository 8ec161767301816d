/*
 * Turns the finger's height into a proposed place, and a place into the other rows' offsets and
 * paths, on the premise that the layout still holds the dragged row where it started.
 */
#include "TableRowMove.h"

#include <algorithm>

namespace hv {

TableRowMove::TableRowMove(const TableLayout& layout, IndexPath from, double fingerY)
    : from_(std::move(from)), proposed_(from_), target_(from_) {
    TableLayout::Span span = layout.row(from_);
    fromTop_ = top_ = span.top;
    height_ = span.height;
    grabOffset_ = fingerY - span.top;
}

void TableRowMove::follow(const TableLayout& layout, double fingerY) {
    top_ = std::clamp(fingerY - grabOffset_, 0.0, std::max(layout.height() - height_, 0.0));
    // The same offset in the layout that still holds the dragged row: below
    // its place, everything there is one row further down.
    double y = top_ < fromTop_ ? top_ : top_ + height_;
    int section = layout.sectionAt(y);
    int before = layout.rowsCenteredAbove(section, y);
    // Here the dragged row counted itself. Rows 44 high, row 0 dragged to 30: y is 74, the middles
    // at 22 and 66 count, and one less proposes row 1.
    if (section == from_[0] && top_ >= fromTop_) --before;
    proposed_ = {section, std::max(before, 0)};
}

IndexPath TableRowMove::withoutMoving(const IndexPath& path) const {
    bool after = path[0] == from_[0] && path[1] > from_[1];
    return {path[0], path[1] - (after ? 1 : 0)};
}

double TableRowMove::rowOffset(const IndexPath& path, const IndexPath& place) const {
    double offset = path > from_ ? -height_ : 0;
    // Row 1 aimed at place 3 lifts rows 2 and 3 by one height; row 4 gets both terms and stays.
    return offset + (withoutMoving(path) >= place ? height_ : 0);
}

double TableRowMove::headerOffset(int section, const IndexPath& place) const {
    return (section > from_[0] ? -height_ : 0) + (section > place[0] ? height_ : 0);
}

IndexPath TableRowMove::pathAfter(const IndexPath& path, const IndexPath& place) const {
    if (path == from_) return place;
    IndexPath shifted = withoutMoving(path);
    if (shifted[0] == place[0] && shifted[1] >= place[1]) ++shifted[1];
    return shifted;
}

}  // namespace hv
