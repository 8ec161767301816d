#include "BVTracksPad.h"

#include "Classes/tablescreen/TVHeaderCell.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

BVTracksPad::BVTracksPad(const std::string& title, const Value& criterion, int sortOrder)
    : BVTracks(title, criterion, sortOrder) {
    setOffsetItem(false);
}

BVTracksPad::~BVTracksPad() = default;

std::string BVTracksPad::totalTimeText(int) { return {}; }
TableViewCellSeparatorStyle BVTracksPad::separatorStyle() const { return TableViewCellSeparatorStyle::None; }
void BVTracksPad::loadView() { BVTracks::loadView(); }
void BVTracksPad::viewWillAppear(bool animated) { BVTracks::viewWillAppear(animated); }
void BVTracksPad::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) {
    BVTracks::willAnimateRotationToInterfaceOrientation(orientation, duration);
}
void BVTracksPad::scrollViewDidScroll(ScrollView&) {}
int BVTracksPad::numberOfRowsInSection(TableView& table, int section) { return BVTracks::numberOfRowsInSection(table, section); }
std::shared_ptr<TableViewCell> BVTracksPad::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    return BVTracks::cellForRowAtIndexPath(table, path);
}
void BVTracksPad::announceListNew(HVBaseList* list) { BVTracks::announceListNew(list); }
void BVTracksPad::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    BVTracks::didSelectRowAtIndexPath(table, path);
}
double BVTracksPad::heightForHeaderInSection(TableView& table, int section) {
    return BVTracks::heightForHeaderInSection(table, section);
}
std::shared_ptr<View> BVTracksPad::viewForHeaderInSection(TableView& table, int section) {
    return BVTracks::viewForHeaderInSection(table, section);
}
void BVTracksPad::willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) {
    BVTracks::willDisplayCell(table, cell, path);
}
void BVTracksPad::showContextMenu(const std::shared_ptr<ViewController>& menu, const std::optional<IndexPath>& path) {
    BVTracks::showContextMenu(menu, path);
}
void BVTracksPad::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) {
    BVTracks::announceImageLoaded(image, row, albumId);
}
void BVTracksPad::headerPlay(GestureRecognizer&) {}

}  // namespace hv
