#pragma once

#include <memory>
#include <string>

#include "BVCoverColumns.h"
#include "BVTracksMenu.h"
#include "Classes/cells/SBCElementContainer.h"

namespace hv {

// The tablet's track menu of an item with an icon: the tracks at the right
// and, in a column beside them that scrolls with them row for row, the
// parent item's cover with the number of songs at the head of each titled
// section. A tap or a long press on the cover opens the parent item's
// context menu in a popover pointing at it (there is no play-all row);
// tracks whose artwork is the cover show none of their own. Main thread
// only.
class BVTracksMenuPad : public BVCoverColumns<BVTracksMenu> {
public:
    static constexpr const char* kCoverHeader = "TrackMenuCoverHeader";
    static constexpr const char* kContentHeader = "TrackMenuContentHeader";

    // The parent item's cover: its "icon-id" or "icon", else the window's.
    Value coverSource() const;

    std::string findCellIdentifierForIndexPath(const IndexPath& path) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;
    void announceTrackImageLoaded(const std::shared_ptr<Image>& image, const Value& trackId,
                                  const Value& albumId) override;

protected:
    bool hasSpecialRow() const override { return false; }
    const char* coverHeaderIdentifier() const override { return kCoverHeader; }
    const char* contentHeaderIdentifier() const override { return kContentHeader; }
    std::string coverRowText(int) const override { return {}; }
    void configureCoverHeader(ImageView& cover, Label& songs, int section) override;
    void configureContentHeader(TVHeaderCell& header, int section, const std::string& title) override;
    void openCoverMenu(int section) override;

private:
    // The cover's artwork, cached or asked for; a link looked up becomes
    // the absolute link arriving artwork is matched by.
    std::shared_ptr<Image> lookUpCover();
    SBCElementContainer coverElements() const;
    bool isCoverTrackImage(const Value& trackId) const;
    bool isCoverImage(int row, const Value& id) const;
    void showArrivedCover(const std::shared_ptr<Image>& image);

    // The cover's source as last looked up.
    Value coverPath_;
};

}  // namespace hv
