#include "BVArtists.h"

#include "Classes/library/HVArtists.h"
#include "Classes/shell/state/StringTable.h"
#include "Classes/shell/views/HVImageControl.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

constexpr int kCapacityBelowCriterion = 10;

const CatalogueScreenSpec& artistsSpec() {
    static const CatalogueScreenSpec spec{"ARTISTS",   "Artists",
                                          11.0,        "ArtistCell",
                                          "artist",    "artist_id",
                                          &HVArtists::artistsMaster, &HVArtists::releaseMaster,
                                          &HVArtists::catalogue};
    return spec;
}

}  // namespace

BVArtists::BVArtists(const std::string& title, const Value&) : BVCatalogueScreen(artistsSpec(), title) {
    setOffsetItem(true);
}

BVArtists::BVArtists(const std::string& title, const Value& criterion, int sortOrder)
    : BVCatalogueScreen(artistsSpec(), title, criterion) {
    setOffsetItem(bool(criterion));
    setSortOrder(sortOrder);
    setList(HVBaseList::initWithMaster<HVArtists>(HVArtists::masterList(), criterion, sortOrder, this, listAction(),
                                                  criterion ? kCapacityBelowCriterion : 100));
}

void BVArtists::configureSpecialCell(TableViewCell& cell, const IndexPath&) {
    if (auto* label = dynamic_cast<Label*>(cell.viewWithTag(kLabelTag))) {
        label->setText(StringTable::text("ALL_ALBUMS", "All Albums"));
        label->setFrame({10, (bvRowHeight() - 1 - 30) / 2, 275, 30});
    }
    if (auto* image = dynamic_cast<HVImageControl*>(cell.viewWithTag(kImageTag))) {
        image->setImage(nullptr);
        image->setHidden(true);
    }
}

}  // namespace hv
