#pragma once

#include <memory>
#include <string>

#include "BVTracksMenu.h"

namespace hv {

// The tablet's track menu of an item with an icon: the tracks at the right
// and, in a column beside them that scrolls with them row for row, the
// album cover with the number of songs at the head of each section. A tap
// or a long press on the cover opens the parent item's context menu in a
// popover pointing at it; tracks whose artwork is the cover show none of
// their own. Main thread only.
class BVTracksMenuPad : public BVTracksMenu {
public:
    static constexpr double kCoverColumnWidth = 162;
    static constexpr int kTrackTableTag = 1;
    static constexpr int kCoverTableTag = 2;

    // The parent item's cover: its "icon-id" or "icon", else the window's.
    Value coverSource() const;

    int numberOfRowsInSpecialSection() override { return 0; }
    double bvRowHeight() const override { return 50; }
    TableViewCellSeparatorStyle separatorStyle() const override { return TableViewCellSeparatorStyle::None; }
    std::string findCellIdentifierForIndexPath(const IndexPath& path) override;

protected:
    // The cover column opens the context menu instead.
    bool hasSpecialRow() const override { return false; }
};

}  // namespace hv
