/*
 * Builds the current-playlist table and toolbar for the iPad popover, fills the rows and keeps the
 * popover as tall as they need. Loading the view creates the table first and the toolbar items
 * after it, so until then the toolbar methods find null items and leave them alone. Loading,
 * appearing and merging schedule a timer, and its callback does the measuring. Covers reach a row
 * when it is configured or later by announcement, and both paths reuse a drawable already on show.
 */
#include "NPUIPlaylistPad.h"

#include <algorithm>

#include "NPBigPlaylistCellContent.h"
#include "NPDlgSavePlaylist.h"
#include "NPPlaylistTrackArtwork.h"
#include "NowPlayingViewController.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HovraColors.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Toolbar.h"

namespace hv {

namespace {

// The cover as the view shows it: the one shown already when it is the same picture.
std::shared_ptr<DrawableImage> drawableCover(const std::shared_ptr<Image>& image, const ImageView& view) {
    if (!image) return nullptr;
    // Drawables are compared by the image they wrap. A fresh wrapper around the same image would
    // be a different pointer, and configureCell would then set the cover again on each pass.
    const std::shared_ptr<DrawableImage>& shown = view.image();
    return shown && shown->image() == image ? shown : std::make_shared<DrawableImage>(image);
}

// The panel the running application made, if any.
NowPlayingViewController* nowPlayingPanel() {
    // A dynamic_cast of a null or different controller gives null, so callers need just one check.
    SharedScreens* shared = SharedScreens::installed();
    return shared ? dynamic_cast<NowPlayingViewController*>(shared->NPviewController()) : nullptr;
}

// With no current server the cast yields null, which counts as not being the account service.
bool isAccountService() { return dynamic_cast<HVSqueezeNetwork*>(HVServer::currentServer()) != nullptr; }

}  // namespace

// The timer's callback captures this, so the timer has to stay a member that dies with the page.
NPUIPlaylistPad::NPUIPlaylistPad()
    : artwork_(HVAlbums::catalogue().listeners().registerNotifier(this, ListEventImageLoaded)),
      sizePopover_([this] { setPopoverSizeForContent(); }) {}

const Color& NPUIPlaylistPad::rowColor(int index) {
    // Both colors are built once and returned by reference, so the reference stays valid for the
    // whole run. Index 0 takes the first color, 1 the second, 2 the first again.
    static const Color even = Color::rgb255(0, 29, 96, 0.5);
    static const Color odd = HovraColors::deepBlue(0.6);
    return index % 2 == 0 ? even : odd;
}

Value NPUIPlaylistPad::cmdLoadDict() const {
    return Value::dictionary({{"cmd", Value::array({"status"})},
                              {"params", Value::dictionary({{"tags", "uBjJKlaxdeN"}})}});
}

// ---- the view

void NPUIPlaylistPad::loadView() {
    // The popover starts at its greatest height; the sizing scheduled below shrinks it once the
    // rows can be measured.
    setContentSizeForViewInPopover({kPlaylistWidth, kMaxPopoverHeight});
    std::shared_ptr<BVTableView> table = makeTable(kRowHeight);
    table->setFrame({0, 0, kPlaylistWidth, kMaxPopoverHeight});
    setView(table);
    makeToolbarItems();
    navigationItem().setTitle(pageTitle());
    schedulePopoverSizing();
}

void NPUIPlaylistPad::makeToolbarItems() {
    // Both selection items start disabled, as what may be used depends on party mode and editing,
    // which enableToolbarItems and finalizeEditingTransition look up later.
    selectAll_ = std::make_shared<BarButtonItem>(DrawableImage::imageNamed("checkBar.png"), BarButtonItemStyle::Plain,
                                                 this, [this](BarButtonItem&) { doSelectAll(); });
    selectAll_->setAccessibilityLabel("Select all");
    selectAll_->setEnabled(false);
    unselectAll_ = std::make_shared<BarButtonItem>(DrawableImage::imageNamed("unCheckBar.png"),
                                                   BarButtonItemStyle::Plain, this,
                                                   [this](BarButtonItem&) { doUnSelectAll(); });
    unselectAll_->setAccessibilityLabel("Unselect all");
    unselectAll_->setEnabled(false);
    save_ = std::make_shared<BarButtonItem>(DrawableImage::imageNamed("transfer.png"), BarButtonItemStyle::Plain, this,
                                            [this](BarButtonItem&) { doSavePlaylist(); });
    save_->setAccessibilityLabel(StringTable::text("SAVE_PLAYLIST", "Save Playlist"));
    trash_ = std::make_shared<BarButtonItem>(DrawableImage::imageNamed("trashBar.png"), BarButtonItemStyle::Plain, this,
                                             [this](BarButtonItem&) { doTrashItems(); });
    trash_->setAccessibilityLabel("Trash");
    // The fixed space keeps the two selection items together at the left, while the equal flexible
    // spaces push save towards the middle and trash to the right.
    setToolbarItems({selectAll_, BarButtonItem::space(BarButtonSystemItem::FixedSpace, 2), unselectAll_,
                     BarButtonItem::space(BarButtonSystemItem::FlexibleSpace), save_,
                     BarButtonItem::space(BarButtonSystemItem::FlexibleSpace), trash_},
                    false);
    if (NavigationController* navigation = navigationController()) navigation->setToolbarHidden(false, false);
}

void NPUIPlaylistPad::viewWillAppear(bool animated) {
    if (tableView()) {
        if (std::optional<IndexPath> selected = tableView()->indexPathForSelectedRow())
            tableView()->deselectRowAtIndexPath(*selected, false);
    }
    NPUIPlaylist::viewWillAppear(animated);
    enableToolbarItems();
    if (NavigationController* navigation = navigationController()) navigation->setToolbarHidden(false, animated);
    // A null item removes the edit button while party mode blocks playlist changes; asking on each
    // appearance picks up a mode changed in between.
    navigationItem().setRightBarButtonItem(BVSPartyMode::blockPlaylist() ? nullptr : editButtonItem());
    schedulePopoverSizing();
}

void NPUIPlaylistPad::enableToolbarItems() {
    // makeToolbarItems creates all four items together, so testing one of them covers the rest.
    if (!selectAll_) return;
    bool blocked = BVSPartyMode::blockPlaylist() || BVSPartyMode::blockPlay();
    selectAll_->setEnabled(!blocked);
    // Save has a condition of its own: even with nothing blocked it stays off while the current
    // server is the account service.
    save_->setEnabled(!blocked && !isAccountService());
    trash_->setEnabled(!blocked);
}

void NPUIPlaylistPad::schedulePopoverSizing() {
    if (dynamic_cast<MPRootIpad*>(navigationController())) sizePopover_.schedule(0);
}

void NPUIPlaylistPad::setPopoverSizeForContent() {
    BVTableView* table = tableView();
    if (!table) return;
    // The content size is right only after layout, so pending layout is done before measuring.
    table->layoutIfNeeded();
    const EdgeInsets& inset = table->contentInset();
    double height = table->contentSize().height + inset.top + inset.bottom;
    // The page's own size leaves out the bars, and the cap applies to the result, not to height
    // itself: 10 rows without insets give 750, while 20 rows give 1500, cut to 1100.
    setContentSizeForViewInPopover({kPlaylistWidth, std::min(height, kMaxPopoverHeight)});
    auto* wrapper = dynamic_cast<MPRootIpad*>(navigationController());
    // With another screen pushed on top, the popover's size belongs to that screen, so this page
    // leaves it alone.
    if (!wrapper || wrapper->topViewController() != this) return;
    // The popover has to hold the visible bars as well as the rows, so their heights are added
    // before the second cap.
    if (!wrapper->isNavigationBarHidden()) height += NavigationBar::kHeight;
    if (!wrapper->isToolbarHidden()) height += NavigationController::kToolbarHeight;
    wrapper->setPopoverContentSize({kPlaylistWidth, std::min(height, kMaxPopoverHeight)});
}

// ---- cells

std::shared_ptr<TableViewCell> NPUIPlaylistPad::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    // The tags set here are how configureCell and announceImageLoaded find the row's views again,
    // so both sides must use the same ones. Across the 480 points the cover takes 0 to 75, the
    // text 75 to 412 and the duration 418 to 468.
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    View& content = cell->contentView();
    auto artwork = std::make_shared<ImageView>(Rect{0, 0, kRowHeight, kRowHeight});
    artwork->setTag(kArtworkTag);
    artwork->setContentMode(ContentMode::ScaleAspectFit);
    content.addSubview(artwork);
    auto text = std::make_shared<NPBigPlaylistCellContent>(Rect{75, 0, 337, kRowHeight});
    text->setTag(kContentTag);
    text->setAutoresizingMask(FlexibleRightMargin);
    content.addSubview(text);
    auto duration = std::make_shared<Label>(Rect{418, (kRowHeight - 28) / 2, 50, 28});
    duration->setTag(kDurationTag);
    duration->setFont(Font::boldSystemFontOfSize(17));
    duration->setAdjustsFontSizeToFitWidth(true);
    duration->setTextAlignment(TextAlignment::Right);
    duration->setTextColor(Color::whiteColor());
    duration->setHighlightedTextColor(Color::whiteColor());
    duration->setBackgroundColor(Color::clear());
    duration->setAutoresizingMask(FlexibleRightMargin);
    content.addSubview(duration);
    std::shared_ptr<DrawableImage> unchecked = unCheckedImage();
    Size checkSize = unchecked ? unchecked->size() : Size{};
    auto check = std::make_shared<ImageView>(unchecked);
    // The negative x puts the check mark left of the content view's edge. If its image is missing
    // the size is zero and the view takes no room.
    check->setFrame({-30, (kRowHeight - checkSize.height) / 2 + 1, checkSize.width, checkSize.height});
    check->setTag(kCheckTag);
    content.addSubview(check);
    cell->setShowsReorderControl(true);
    return cell;
}

void NPUIPlaylistPad::configureCell(TableViewCell& cell, const IndexPath& path) {
    NPUIPlaylist::configureCell(cell, path);
    int index = indexOf(path);
    cell.setBackgroundColor(rowColor(index));
    auto* artwork = dynamic_cast<ImageView*>(cell.contentView().viewWithTag(kArtworkTag));
    if (!artwork) return;
    std::shared_ptr<DrawableImage> cover = drawableCover(NPPlaylistTrackArtwork::imageForTrack(trackAt(index)), *artwork);
    // A track without a cover gives null, which differs from the picture a reused cell still holds
    // and so clears it.
    if (cover != artwork->image()) artwork->setImage(std::move(cover));
}

void NPUIPlaylistPad::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) {
    BVTableView* table = tableView();
    if (!table || !image) return;
    std::shared_ptr<DrawableImage> cover;
    // Only visible rows are updated here; the others ask for their cover when configureCell next
    // runs for them.
    for (TableViewCell* cell : table->visibleCells()) {
        std::optional<IndexPath> path = table->indexPathForCell(*cell);
        if (!path || !NPPlaylistTrackArtwork::announcementMatches(trackAt(indexOf(*path)), row, albumId)) continue;
        auto* artwork = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(kArtworkTag));
        if (!artwork) continue;
        // The first matching row makes or supplies the drawable, and further matches, such as
        // other tracks of the album, share it.
        if (!cover) cover = drawableCover(image, *artwork);
        artwork->setImage(cover);
    }
}

// ---- editing and the toolbar

void NPUIPlaylistPad::finalizeEditingTransition(bool editing) {
    if (selectAll_) {
        bool blockPlay = BVSPartyMode::blockPlay();
        // Blocked play keeps select all off even while editing, but trash stays on then: it goes
        // off only when play is blocked and the table isn't being edited.
        selectAll_->setEnabled(editing && !blockPlay);
        unselectAll_->setEnabled(editing);
        trash_->setEnabled(editing || !blockPlay);
    }
    editButtonItem()->setAccessibilityLabel(editing ? StringTable::text("DONE_EDITING", "Done Editing")
                                                    : StringTable::text("EDIT_PLAYLIST", "Edit Playlist"));
    NPUIPlaylist::finalizeEditingTransition(editing);
}

void NPUIPlaylistPad::doTrashItems() {
    // While editing, the base page handles trash; otherwise the whole list is meant, and trashList
    // asks first.
    if (tableView() && tableView()->isEditing()) return NPUIPlaylist::doTrashItems();
    trashList();
}

void NPUIPlaylistPad::trashList() {
    // The confirmation is shown in the page's view, so nothing is asked before that view is
    // loaded.
    if (isViewLoaded()) showClearConfirmation(view());
}

void NPUIPlaylistPad::doSavePlaylist() {
    pushIntoPopover(std::make_shared<NPDlgSavePlaylist>(NPDlgSavePlaylist::kPadInterfaceFile));
}

void NPUIPlaylistPad::showContextMenu(const Value& track, int index) {
    NowPlayingViewController* panel = nowPlayingPanel();
    if (!panel) return;
    // The panel may return no menu for a track, and then nothing is pushed.
    if (std::shared_ptr<ViewController> menu = panel->createContextMenu4Track(track, index))
        pushIntoPopover(std::move(menu));
}

void NPUIPlaylistPad::pushIntoPopover(std::shared_ptr<ViewController> screen) {
    // Without a navigation controller the screen isn't shown, and this reference to it is simply
    // released.
    if (NavigationController* navigation = navigationController()) navigation->pushViewController(std::move(screen), true);
}

}  // namespace hv
