/*
 * Shows the stored bookmarks in a two-section table and writes changes back through WebBookmarks.
 * Each appearance reloads the list; the table then asks for rows, recordAt finds the record behind
 * a row, and configureCell fills the cell and asks for its icons. Icons that arrive later come in
 * through announceImageLoaded, where takeIcon matches them to records by address and keeps the
 * widest in a map shared by all instances. Edits are made on the record that recordAt or
 * objectAtIndex returns while storeList writes allBookmarks_, so the code relies on both being the
 * same underlying record.
 */
#include "HVBookmarkSelector.h"

#include <map>

#include "Classes/library/HVAlbums.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tablescreen/UIViewControllerHovra.h"
#include "Classes/views/HovraColors.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableViewCell.h"
#include "WebBookmarks.h"

namespace hv {

namespace {

// These are the values of path[0]; the header reports exactly two sections, so another section
// needs that count changed as well.
constexpr int kAddSection = 0;
constexpr int kListSection = 1;
constexpr const char* kBookmarkCellIdentifier = "HVBookmarkCell";

// For each bookmark's address, the widest icon loaded for it in this run.
std::map<std::string, std::shared_ptr<Image>>& bookmarkBestIcons() {
    // Created on the first call and never deleted, so no destructor runs at program exit while
    // something may still use the map.
    static auto* icons = new std::map<std::string, std::shared_ptr<Image>>();
    return *icons;
}

std::shared_ptr<Image> bookmarkBestIcon(const Value& record) {
    // Looking up with find, not [], keeps a miss from leaving an empty entry behind. Bookmarks
    // with the same address share one icon.
    auto found = bookmarkBestIcons().find(record["url"].stringValue());
    return found == bookmarkBestIcons().end() ? nullptr : found->second;
}

// An icon by its address: at hand when the loader has it, else requested
// (it arrives through the listeners) and nothing for now.
std::shared_ptr<Image> bookmarkIconByAddress(const Value& address) {
    return HVAlbums::getArtworkWithIDorURL(address, true, false, false);
}

// Both images are looked up once, on the first call. The returned reference points at a static, so
// it stays valid.
const std::shared_ptr<DrawableImage>& bookmarkMyAppsImage(bool selected) {
    static const auto on = DrawableImage::imageNamed("myappsbws.png");
    static const auto off = DrawableImage::imageNamed("myappsbws_dis.png");
    return selected ? on : off;
}

}  // namespace

// An empty Value is no dictionary, so hasRecordToAdd is false and the add section has no rows in
// the editor.
HVBookmarkSelector::HVBookmarkSelector(const std::string&, const Value&) : HVBookmarkSelector(Value(), true) {}

HVBookmarkSelector::HVBookmarkSelector(const Value& newBookmark) : HVBookmarkSelector(newBookmark, false) {}

HVBookmarkSelector::HVBookmarkSelector(Value newBookmark, bool inMainView)
    : newBookmark_(std::move(newBookmark)), inMainView_(inMainView) {}

HVBookmarkSelector::~HVBookmarkSelector() = default;

void HVBookmarkSelector::resetClassStateForTesting() { bookmarkBestIcons().clear(); }

void HVBookmarkSelector::getAllBookmarks() {
    // Replaces the list in memory, so a change not yet stored would be lost here. The "My Apps"
    // switches are stored in viewWillDisappear, before the next appearance reloads.
    allBookmarks_ = WebBookmarks::load();
    if (hasTableView()) tableView().reloadData();
}

void HVBookmarkSelector::storeList() const { WebBookmarks::store(allBookmarks_); }

std::string HVBookmarkSelector::getEditLabel() const {
    return isEditing() ? StringTable::text("DONE_EDITING", "Done Editing") : "Edit Bookmark List";
}

// ---- the screen

void HVBookmarkSelector::loadView() {
    auto table = makeTable(TableViewStyle::Plain);
    table->setBackgroundColor(HovraColors::paleBackground());
    setTableView(std::move(table));
    if (inPopoverWrapper()) schedulePopoverSizing();
}

void HVBookmarkSelector::viewDidLoad() {
    // The editor has no edit button and so must enter editing mode by itself. The picker starts in
    // choosing mode and gets the button to switch.
    if (inMainView_) {
        setEditing(true, false);
    } else {
        navigationItem().setRightBarButtonItem(editButtonItem());
    }
}

void HVBookmarkSelector::viewWillAppear(bool animated) {
    getAllBookmarks();
    BVFundament::viewWillAppear(animated);
}

// The home menu takes the "My Apps" choices once the editor is left.
void HVBookmarkSelector::viewWillDisappear(bool animated) {
    // Reading and clearing the flag in one step means a second disappearance without a new tap
    // stores and announces nothing. The list is stored before the event goes out, so a listener
    // that reads it finds the new choices. The current server is passed twice because no server
    // change takes place.
    if (std::exchange(menuChanged_, false)) {
        storeList();
        HVServer* current = HVServer::currentServer();
        HVServer::launchNotifications(HVServer::EventCurrentServerChanged, current, current);
    }
    BVFundament::viewWillDisappear(animated);
}

void HVBookmarkSelector::setEditing(bool editing, bool animated) {
    // The base call comes first because indentationLevelForRowAtIndexPath, used below, reads
    // isEditing(). Cells already on screen are not asked for again by themselves, so they are
    // configured and indented here.
    BVFundament::setEditing(editing, animated);
    if (!hasTableView()) return;
    tableView().setEditing(editing, animated);
    for (TableViewCell* cell : tableView().visibleCells()) {
        if (std::optional<IndexPath> path = tableView().indexPathForCell(*cell)) {
            configureCell(*cell, *path);
            cell->setIndentationLevel(indentationLevelForRowAtIndexPath(tableView(), *path));
        }
    }
}

// ---- the table

Value HVBookmarkSelector::recordAt(const IndexPath& path) const {
    // Callers test the result with isDictionary instead of checking the path first. The test for a
    // negative row is needed because the cast to size_t would turn -1 into a huge index.
    if (path[0] == kAddSection) return path[1] == 0 && hasRecordToAdd() ? newBookmark_ : Value();
    return path[1] >= 0 ? allBookmarks_.objectAtIndex(size_t(path[1])) : Value();
}

int HVBookmarkSelector::numberOfRowsInSection(TableView&, int section) {
    if (section == kAddSection) return hasRecordToAdd() ? 1 : 0;
    return int(allBookmarks_.count());
}

std::string HVBookmarkSelector::titleForHeaderInSection(TableView&, int section) {
    return section == kListSection ? "Bookmarks" : "";
}

std::shared_ptr<TableViewCell> HVBookmarkSelector::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    // Both sections use one identifier, so a cell that showed a bookmark may return as the add
    // row. configureCell therefore sets text, icon and button anew.
    std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kBookmarkCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, kBookmarkCellIdentifier);
    configureCell(*cell, path);
    return cell;
}

void HVBookmarkSelector::configureCell(TableViewCell& cell, const IndexPath& path) {
    Value record = recordAt(path);
    if (!record.isDictionary()) return;
    std::string title = record["title"].stringValue();
    cell.textLabel().setText(path[0] == kAddSection ? "Add bookmark: " + title : title);
    if (Label* detail = cell.detailTextLabel()) detail->setText(record["url"].stringValue());
    // Registering comes before the requests below, since an icon that is not at hand is delivered
    // only through the listener.
    listenForIcons();
    showIcon(cell, record);
    bool isRecordToAdd = path[0] == kAddSection;
    // Candidate icons pass through two stages. The first time a record with "allIcons" is shown,
    // all are requested and the list moves to "allIconsLoading"; the next time, that key is
    // dropped too. From then on only "iconUrl" ties an arriving icon to the record.
    if (record["allIcons"].isArray()) {
        requestCandidateIcons(cell, record, isRecordToAdd);
    } else if (record["allIconsLoading"]) {
        forgetIconsLoading(record, isRecordToAdd);
    }
    cell.setEditingAccessoryView(myAppsButton(record));
}

void HVBookmarkSelector::listenForIcons() {
    // Runs for every configured row but registers once, as long as the registration is held.
    if (!iconListener_.isHeld()) iconListener_ = HVAlbums::catalogue().listeners().registerNotifier(this, ListEventImageLoaded);
}

void HVBookmarkSelector::showIcon(TableViewCell& cell, const Value& record) {
    // The widest icon of this run wins over the record's own "iconUrl". With neither at hand the
    // image is set to null, which also clears the picture of a reused cell.
    std::shared_ptr<Image> icon = bookmarkBestIcon(record);
    if (!icon && record["iconUrl"].isString()) icon = bookmarkIconByAddress(record["iconUrl"]);
    cell.imageView().setImage(icon ? std::make_shared<DrawableImage>(icon) : nullptr);
}

// Every candidate is asked for; one the loader has at hand that is wider
// than the icon shown takes its place.
void HVBookmarkSelector::requestCandidateIcons(TableViewCell& cell, Value& record, bool isRecordToAdd) {
    Value candidates = record["allIcons"];
    std::shared_ptr<DrawableImage> shown = cell.imageView().image();
    for (const Value& address : candidates.items()) {
        std::shared_ptr<Image> icon = bookmarkIconByAddress(address);
        // The comparison is with the icon shown so far, not the first one. With 16 shown and
        // candidates 32, 24 and 57 wide at hand, 32 replaces 16, 24 is passed over and 57 replaces
        // 32.
        if (icon && shown && icon->width() > shown->size().width) {
            shown = std::make_shared<DrawableImage>(icon);
            cell.imageView().setImage(shown);
        }
    }
    // Under the new key takeIcon still recognises the addresses when they arrive, while the
    // missing "allIcons" keeps the next configuration from requesting them again. The record to
    // add is not in the list, so it needs no storing.
    record.setObject(candidates, "allIconsLoading");
    record.removeObjectForKey(Value("allIcons"));
    if (!isRecordToAdd) storeList();
}

void HVBookmarkSelector::forgetIconsLoading(Value& record, bool isRecordToAdd) {
    record.removeObjectForKey(Value("allIconsLoading"));
    if (!isRecordToAdd) storeList();
}

std::shared_ptr<Button> HVBookmarkSelector::myAppsButton(const Value& record) {
    auto button = std::make_shared<Button>();
    const std::shared_ptr<DrawableImage>& off = bookmarkMyAppsImage(false);
    // The button takes its size from the unselected image; without that image it keeps its default
    // frame.
    if (off) button->setFrame({0, 0, off->size().width, off->size().height});
    button->setImage(off, StateNormal);
    button->setImage(bookmarkMyAppsImage(true), StateSelected);
    button->setAccessibilityLabel("Show in MyApps");
    button->setSelected(record["inMyApps"].boolValue());
    button->addTarget(this, &HVBookmarkSelector::myAppsButtonTapped, TouchUpInside);
    return button;
}

void HVBookmarkSelector::myAppsButtonTapped(Control& button) {
    // The button flips first and the record then takes over its new state. Setting menuChanged_
    // leaves storing and announcing to viewWillDisappear, so several taps lead to one
    // notification.
    button.setSelected(!button.isSelected());
    TableViewCell* cell = cellForSubview(&button);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    Value record = path ? recordAt(*path) : Value();
    if (!record.isDictionary()) return;
    record.setObject(Value::boolean(button.isSelected()), "inMyApps");
    menuChanged_ = true;
}

int HVBookmarkSelector::indentationLevelForRowAtIndexPath(TableView&, const IndexPath& path) {
    return isEditing() && path[0] == kListSection ? 1 : 0;
}

// The editor's rows alternate white and pale.
void HVBookmarkSelector::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) {
    if (!inMainView_) return;
    // Row 0 is pale, row 1 white, row 2 pale again. The content view gets the same colour so that
    // it matches the cell around it.
    Color color = path[1] % 2 ? Color::whiteColor() : HovraColors::paleBackground();
    cell.setBackgroundColor(color);
    cell.contentView().setBackgroundColor(color);
}

// ---- editing and choosing

bool HVBookmarkSelector::canEditRowAtIndexPath(TableView&, const IndexPath& path) {
    return !(path[0] == kAddSection && hasRecordToAdd());
}

// A row outside the list (it changed meanwhile) deletes nothing.
void HVBookmarkSelector::commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& path) {
    if (style != TableViewCellEditingStyle::Delete || path[0] != kListSection) return;
    if (path[1] < 0 || size_t(path[1]) >= allBookmarks_.count()) return;
    // The list shrinks before the table is told, so numberOfRowsInSection already gives the new
    // count when the table animates the row away.
    allBookmarks_.removeObjectAtIndex(size_t(path[1]));
    storeList();
    table.deleteRowsAtIndexPaths({path}, TableViewRowAnimation::Fade);
}

void HVBookmarkSelector::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    if (path[0] == kListSection) {
        Value bookmark = recordAt(path);
        // The locked pointer keeps the delegate alive during the call. Without a delegate or a
        // record the method returns early, and the popover stays open.
        auto delegate = delegate_.lock();
        if (!bookmark.isDictionary() || !delegate) return;
        delegate->bookmarkSelectorBookmarkSelected(*this, bookmark["url"].stringValue());
    } else if (hasRecordToAdd()) {
        addRecordToList();
    }
    leavePopover();
}

void HVBookmarkSelector::addRecordToList() {
    // Appends without looking for the same address, so adding a page twice gives two entries.
    allBookmarks_.addObject(newBookmark_);
    storeList();
}

void HVBookmarkSelector::leavePopover() {
    // The cast gives null for another kind of navigation controller or for none, and then nothing
    // is left.
    if (auto* wrapper = dynamic_cast<MPRootIpad*>(navigationController())) wrapper->leave();
}

// ---- icons

void HVBookmarkSelector::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& address) {
    if (row != -1 || !image) return;
    if (hasRecordToAdd()) takeIcon(newBookmark_, {kAddSection, 0}, image, address);
    bool listChanged = false;
    // The loop goes on after a match because several bookmarks may have asked for the same
    // address. The list is written once at the end, however many records changed.
    for (size_t index = 0; index < allBookmarks_.count(); ++index) {
        Value bookmark = allBookmarks_.objectAtIndex(index);
        if (bookmark.isDictionary() && takeIcon(bookmark, {kListSection, int(index)}, image, address)) listChanged = true;
    }
    if (listChanged) storeList();
}

// The icon is the record's when it was asked for it; it stays unless a
// wider one came before.
bool HVBookmarkSelector::takeIcon(Value& record, const IndexPath& path, const std::shared_ptr<Image>& image,
                                  const Value& address) {
    // An address counts as asked for while it is the record's "iconUrl" or among its loading
    // candidates. With a kept icon 32 wide, arrivals of 16 or 32 are refused and one of 57 is
    // taken.
    bool asked = record["iconUrl"] == address || record["allIconsLoading"].containsObject(address);
    if (!asked) return false;
    std::shared_ptr<Image> best = bookmarkBestIcon(record);
    if (best && best->width() >= image->width()) return false;
    bookmarkBestIcons()[record["url"].stringValue()] = image;
    // Remembering the address lets a later run, which starts with an empty icon map, request this
    // icon directly.
    record.setObject(address, "iconUrl");
    // A row that is off screen has no cell; it gets the icon from the map when configureCell next
    // runs for it.
    if (TableViewCell* cell = hasTableView() ? tableView().cellForRowAtIndexPath(path) : nullptr) {
        cell->imageView().setImage(std::make_shared<DrawableImage>(image));
        cell->setNeedsLayout();
    }
    return true;
}

}  // namespace hv
