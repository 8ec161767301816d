/*
 * Splits a view's subviews into a list sorted by where they start along one axis, the unusually
 * long ones, and the moving ones. A look-up rebuilds the three groups if they are stale, then
 * takes a slice of the sorted list by binary search and scans the other two. The groups hold
 * positions rather than pointers, so a change of order also makes them stale.
 */
#include "SubviewIndex.h"

#include <algorithm>

#include "View.h"

namespace hv {

namespace {

// An entry this many times the mean length is kept out of the sorted list,
// where it would widen every look-up.
constexpr double kLongFactor = 4;

}  // namespace

void SubviewIndex::build(const View& view) {
    sorted_.clear(), long_.clear(), moving_.clear();
    const auto& subviews = view.subviews();
    for (size_t i = 0; i < subviews.size(); ++i) {
        if (subviews[i]->drawsMoving()) {
            moving_.push_back(i);
        } else {
            sorted_.push_back({subviews[i]->drawnExtentInSuperview(), i});
        }
    }
    built_ = true;
    if (sorted_.empty()) return;
    auto [left, right] = std::minmax_element(sorted_.begin(), sorted_.end(), [](auto& a, auto& b) {
        return a.extent.minX() < b.extent.minX();
    });
    auto [top, bottom] = std::minmax_element(sorted_.begin(), sorted_.end(), [](auto& a, auto& b) {
        return a.extent.minY() < b.extent.minY();
    });
    // The axis is the one over which the starting edges spread further, vertical on a tie. It must
    // be settled first: low and high read it.
    vertical_ = bottom->extent.minY() - top->extent.minY() >= right->extent.minX() - left->extent.minX();
    double total = 0;
    for (const Entry& e : sorted_) total += high(e.extent) - low(e.extent);
    // Nine entries of length 10 and one of 500 have a mean of 59 and a limit of 236, so the last
    // goes to long_.
    double limit = kLongFactor * total / double(sorted_.size());
    auto isLong = [&](const Entry& e) { return high(e.extent) - low(e.extent) > limit; };
    std::copy_if(sorted_.begin(), sorted_.end(), std::back_inserter(long_), isLong);
    std::erase_if(sorted_, isLong);
    std::sort(sorted_.begin(), sorted_.end(), [&](auto& a, auto& b) { return low(a.extent) < low(b.extent); });
    longest_ = 0;
    for (const Entry& e : sorted_) longest_ = std::max(longest_, high(e.extent) - low(e.extent));
}

std::vector<size_t> SubviewIndex::positionsMeeting(const View& view, const Rect& rect) {
    if (!built_) build(view);
    std::vector<size_t> positions = moving_;
    // With longest_ 44 and a rectangle from 100 to 200, the slice holds entries starting from 56
    // up to, not including, 200.
    auto startingBefore = [&](double edge) {
        return std::lower_bound(sorted_.begin(), sorted_.end(), edge,
                                [&](const Entry& e, double value) { return low(e.extent) < value; });
    };
    // An entry that reaches the rectangle starts at most the longest length before it.
    for (auto it = startingBefore(low(rect) - longest_), end = startingBefore(high(rect)); it != end; ++it) {
        if (it->extent.intersects(rect)) positions.push_back(it->position);
    }
    for (const Entry& e : long_) {
        if (e.extent.intersects(rect)) positions.push_back(e.position);
    }
    // The three groups were appended one after another; sorting restores the drawing order.
    std::sort(positions.begin(), positions.end());
    return positions;
}

}  // namespace hv
