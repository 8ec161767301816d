/*
 * Shows one level of a server's menu as a table and keeps it current. A begin method stores the
 * title, sort order, window fields and the source of the rows: a command, ready data or fixed
 * nodes. Command and data menus build their HVMenu there, while root and node menus leave that to
 * makeList when the screen first appears. announceListNew then folds the list's own title and
 * window fields into the screen, and the table methods choose cells, heights and headers from the
 * items and those fields. Cover images and link answers arrive later and go to the cells on
 * screen, found through visibleMenuCells.
 */
#include "BVMenu.h"

#include <climits>
#include <utility>

#include "BVRadios.h"
#include "MenuValues.h"
#include "Classes/cells/MenuCellRegistry.h"
#include "Classes/cells/SBCellBase.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVSlideshowMenu.h"
#include "Classes/links/LinkChecker.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

// Masks over the sort bits: a sort with either of these bits takes its section headers from the
// index letters. titleForHeaderInSection tests them before kKeyOrders, so they win if a sort
// carries bits of both.
constexpr int kLetterOrders = 0x10000 | 0x20000;
// A sort with one of these bits takes its headers from the keys of the list's own index entries.
constexpr int kKeyOrders = 0x40000 | 0x80000 | 0x200000;
// Up to this many rows, menuHasSectionForKey denies every letter header, except under kRootSort.
constexpr int kShortMenu = 50;

}  // namespace

BVMenu::BVMenu() = default;

BVMenu::~BVMenu() = default;

// ---- making

void BVMenu::beginScreen(const std::string& title, int sortOrder) {
    setTitle(title);
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
    setSortOrder(sortOrder);
}

// The list is made at once, so viewWillAppear finds one and does not call makeList. The command
// and menu id are kept as well, since cmd_ decides later whether the screen can be refreshed by
// itself.
void BVMenu::beginCommandMenu(const std::string& title, const Value& command, const Value& windowFields,
                              const Value& menuId, int sortOrder, bool slideshow) {
    beginScreen(title, sortOrder);
    cmd_ = command;
    windowFields_ = windowFields;
    parentId_ = menuId;
    // A window with a setupWindow field is modal: the nowPlaying, playlist and home follow-ups
    // then dismiss it instead of moving through the navigation stack.
    setIsModal(MenuValues::holdsValue(windowFields, "setupWindow"));
    std::string id = menuId ? menuId.stringValue() : std::string();
    if (slideshow) {
        setList(HVMenu::initWithCommand<HVSlideshowMenu>(command, id, sortOrder, this, listAction(), kCapacity));
    } else {
        setList(HVMenu::initWithCommand(command, id, sortOrder, this, listAction(), kCapacity));
    }
}

// The rows are already in the data, so cmd_ stays unset. A server rescan therefore leaves this
// screen alone, and a refresh follow-up is passed to the screen it came from.
void BVMenu::beginDataMenu(const std::string& title, const Value& data, int sortOrder) {
    beginScreen(title, sortOrder);
    Value window = data["window"];
    windowFields_ = window.isDictionary() ? window : Value();
    setIsModal(MenuValues::holdsValue(windowFields_, "setupWindow"));
    // The size is known here, so the capacity is the number of rows delivered and not kCapacity.
    int capacity = int(data["item_loop"].count());
    setList(HVMenu::initWithData(data, sortOrder, this, listAction(), capacity));
}

// Makes no list yet; makeList does so from the fields kept here when the screen first appears.
void BVMenu::beginRootMenu(const std::string& title, const Value& command, const Value& windowFields,
                           const Value& menuId, int sortOrder) {
    beginScreen(title, sortOrder);
    navigationItem().setTitle(title);
    isRoot_ = true;
    windowFields_ = windowFields;
    setIsModal(MenuValues::holdsValue(windowFields, "setupWindow"));
    parentId_ = menuId;
    cmd_ = command;
    // Without a command there is nothing to ask the server, so two fixed nodes supply the rows.
    if (!command) nodes_ = Value::array({"myMusic", "home"});
}

void BVMenu::beginNodeMenu(const std::string& title, const Value& nodes, const Value& windowFields) {
    beginScreen(title, kNodeSort);
    navigationItem().setTitle(title);
    isRoot_ = true;
    windowFields_ = windowFields;
    setIsModal(MenuValues::holdsValue(windowFields, "setupWindow"));
    // A single node is wrapped, so nodes_ is an array either way: "home" becomes ["home"].
    nodes_ = nodes.isArray() ? nodes : Value::array({nodes});
}

// Runs only while the screen has no list. Nodes are looked at first, and the command is used only
// when the screen is no node menu.
void BVMenu::makeList() {
    if (isMenu()) {
        setList(HVMenu::initWithNodes(nodes_, this, listAction()));
        return;
    }
    std::string id = parentId_ ? parentId_.stringValue() : std::string();
    setList(HVMenu::initWithCommand(cmd_, id, sortOrder(), this, listAction(), kCapacity));
}

// ---- what the screen says of itself

Color BVMenu::bvSelectionColor() const {
    return inNowPlayingContainer() ? Color::rgb255(145, 181, 225) : Color::rgb255(29, 74, 128);
}

void BVMenu::addCustomItems(const Value& items) {
    if (HVMenu* menu = menuList()) menu->setCustomItems(items.isArray() && items.count() > 0 ? items : Value());
}

Value BVMenu::itemAt(const IndexPath& path) const {
    HVMenu* menu = menuList();
    return menu ? menu->entryForIndexPath(path, offsetItem()) : Value();
}

std::string BVMenu::getElementForIndexPath(const IndexPath& path) {
    Value id = itemAt(path)["id"];
    return id ? id.stringValue() : std::string();
}

// The name by which menuScreenWithId finds this screen when a follow-up window names one to pop
// back to. The screen's own windowId counts first, but only as a string; after it comes the one in
// the base dictionary. Null means the screen cannot be found by name.
Value BVMenu::getMenuId() const {
    if (!windowFields_.isDictionary()) return Value();
    Value id = MenuValues::objectForKeyInAnyCase(windowFields_, "windowId");
    if (id.isString()) return id;
    Value base = windowFields_["base"];
    return base.isDictionary() && base["windowId"] ? base["windowId"] : Value();
}

// The text in the item's window beats the item's own text, but only on a screen that has window
// fields itself. With no string in either place the title is empty.
std::string BVMenu::getItemTitle(const Value& item) const {
    Value window = item["window"];
    if (windowFields_.isDictionary() && window.isDictionary() && window["text"].isString())
        return window["text"].string();
    return item["text"].isString() ? item["text"].string() : std::string();
}

double BVMenu::bvRowHeight() const {
    HVMenu* menu = menuList();
    if (!menu) return kRowHeight;
    return menu->hasImages() || menu->maxLines() >= 2 ? kTallRowHeight : kRowHeight;
}

int BVMenu::minRowsForIndex() const {
    HVMenu* menu = menuList();
    // INT_MAX is a threshold no row count gets past, which keeps the index away from lists that
    // ask for none.
    return menu && menu->noIndex() ? INT_MAX : BVBase::minRowsForIndex();
}

bool BVMenu::titleInTitle() const { return isRoot_ || BVBase::titleInTitle(); }

bool BVMenu::didShowSplashHelp(bool force) { return isMenu() || BVBase::didShowSplashHelp(force); }

// ---- list news and appearance

void BVMenu::viewWillAppear(bool animated) {
    // The mark is read and cleared in one step, so one request to reload causes one refresh.
    bool stale = std::exchange(reloadOnShow_, false);
    // Must be read before makeList, which would hide that the list is new.
    bool made = !list();
    if (made) makeList();
    // Coming back to a screen refreshes it. On the first showing only a list made earlier and
    // marked stale since is refreshed; one made a moment ago is already fresh.
    if (shownBefore_ || (stale && !made)) refreshView(2);
    shownBefore_ = true;
    BVBase::viewWillAppear(animated);
}

// Refreshes at once only while the view is in a window. Otherwise the work waits for
// viewWillAppear, and several requests in the meantime collapse into one.
void BVMenu::reloadWhenShown() {
    if (isViewLoaded() && view().window()) return refreshView(2);
    reloadOnShow_ = true;
}

void BVMenu::notifyServerRescanDone(const Notification& notification) {
    // Node and data menus have no command to send again, and a rescan on another server does not
    // touch these rows.
    if (cmd_ && notification.objectAs<HVServer>() == HVServer::currentServer()) reloadWhenShown();
}

void BVMenu::announceListNew(HVBaseList* list) {
    // Commands sent from the old rows are forgotten: cmdCompleted finds no entry for a late reply
    // and so moves no screen.
    activeCmds_.clear();
    if (auto* menu = dynamic_cast<HVMenu*>(list)) {
        mergeWindowFields(*menu);
        // Title and back button are set together, so a new title goes through beginScreen again
        // with the sort order unchanged.
        if (!menu->title().empty() && menu->title() != title()) beginScreen(menu->title(), sortOrder());
        // The list can turn out modal when the opener's fields did not say so; the user then needs
        // a Cancel button to get out.
        if (menu->isModal() && !isModal()) {
            navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(
                BarButtonSystemItem::Cancel, this, [this](BarButtonItem&) { dismissMe(); }));
            forgetPlayModeButton();
        }
    }
    BVBase::announceListNew(list);
}

void BVMenu::mergeWindowFields(const HVMenu& menu) {
    if (!menu.windowFields().isDictionary()) return;
    if (windowFields_.isDictionary()) {
        // Merged into a copy, so the dictionary handed over by the opener is not changed. Where
        // both have a key, the list's value replaces the opener's.
        Value merged = windowFields_.copy();
        merged.addEntriesFromDictionary(menu.windowFields());
        windowFields_ = merged;
    } else {
        windowFields_ = menu.windowFields();
    }
}

// ---- sections

int BVMenu::numberOfSectionsInTableView(TableView&) {
    HVMenu* menu = menuList();
    int sections = menu ? int(menu->indexes().size()) : 0;
    // A list with no index entries or a single one still needs one section to hold its rows.
    return sections < 2 ? 1 : sections;
}

// The first section carries the screen's title, except on a root screen, which has it in the
// navigation bar. Later sections go by the sort bits: with 0x20000 set, section 2 shows the third
// index letter; with 0x40000 it shows the key of the third index entry. A section past the end of
// either gets no header.
std::string BVMenu::titleForHeaderInSection(TableView&, int section) {
    if (section == 0) return isRoot_ ? std::string() : title();
    HVMenu* menu = menuList();
    if (!menu || size_t(section) >= menu->indexes().size()) return {};
    if (menu->isFullscreen()) return MenuValues::text(menu->entryForIndexPath(IndexPath{0, 0})["text"]);
    int sort = menu->sort();
    if (sort & kLetterOrders) {
        const auto& letters = indexElements();
        if (size_t(section) >= letters.size() || !menuHasSectionForKey(letters[size_t(section)])) return {};
        return letters[size_t(section)];
    }
    if (sort & kKeyOrders) {
        const auto& key = menu->indexes()[size_t(section)]->key();
        return key ? *key : std::string();
    }
    return {};
}

// Under the root sort one row is enough. Otherwise 50 rows give no header, and from 51 on the key
// itself is looked up.
bool BVMenu::menuHasSectionForKey(const std::string& key) {
    if (sortOrder() == kRootSort) return count() > 0;
    if (count() <= kShortMenu) return false;
    return hasSectionForKey(key);
}

// ---- cells

Value BVMenu::windowFieldsToConsult(const Value& item) const {
    // The screen's own fields come first, then the list's, then the item's window. The first one
    // set decides, and if it is no dictionary the result is null.
    HVMenu* menu = menuList();
    Value fields = windowFields_ ? windowFields_ : menu ? menu->windowFields() : Value();
    if (!fields) fields = item["window"];
    return fields.isDictionary() ? fields : Value();
}

// Settled once from the command and then kept, as findCellIdentifierForIndexPath asks for every
// row. A type of "slideshow" or a true slideshow flag gives "slideshow"; any other type ends as
// "non-slideshow".
void BVMenu::decideStyle() {
    if (!style_.empty()) return;
    Value params = cmd_["params"];
    style_ = params["type"].isString() ? params["type"].string() : std::string();
    if (params["slideshow"].boolValue()) style_ = "slideshow";
    if (style_ != "slideshow") style_ = "non-slideshow";
}

bool BVMenu::rowsShowMenuIcons() {
    const std::shared_ptr<HVBaseList>& list = sharedList();
    if (!list) return false;
    MenuIconSearch& search = menuIconSearch_;
    // The search carries on where it stopped. After 100 rows without an icon, a list grown to 150
    // has only rows 100 to 149 examined. Another list, or one shorter than the part searched,
    // starts over.
    if (search.list.lock() != list || list->count() < search.searched) search = {list, 0, false};
    for (; !search.found && search.searched < list->count(); ++search.searched)
        search.found = SBCellBase::showsMenuIcon(list->theList().objectAtIndex(size_t(search.searched)));
    return search.found;
}

// The order of the tests is the order of precedence: big artwork, text area, control, image, two
// lines, plain. A row with an icon on a slideshow screen is thus an SBCellVar even if it is also a
// control.
std::string BVMenu::findCellIdentifierForIndexPath(const IndexPath& path) {
    Value item = itemAt(path);
    Value window = windowFieldsToConsult(item);
    decideStyle();
    bool icon = MenuValues::holdsValue(item, "icon");
    if (icon && (item["showBigArtwork"] || style_ == "slideshow")) return "SBCellVar";
    if (MenuValues::holdsValue(item, MenuValues::keyInAnyCase(item, "textarea"))) return "SBCellVar";
    if (std::string control = MenuValues::controlCellClass(item); !control.empty()) return control;
    HVMenu* menu = menuList();
    if ((menu && menu->hasImages()) || window["menuStyle"] == Value("multiline")) return "SBCellImage";
    return menu && menu->maxLines() >= 2 ? "SBCellDual" : "SBCellBase";
}

std::shared_ptr<TableViewCell> BVMenu::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    std::shared_ptr<SBCellBase> cell = MenuCellRegistry::produceCell(identifier);
    // A name the registry makes no cell for still gets a plain cell.
    return cell ? cell : SBCellBase::produceCell();
}

void BVMenu::configureCell(TableViewCell& cell, const IndexPath& path) {
    HVMenu* menu = menuList();
    // Without a list the tag is -1, which is no row.
    cell.setTag(menu ? menu->rowForIndexPath(path, false) : -1);
    auto* menuCell = dynamic_cast<SBCellBase*>(&cell);
    if (!menuCell) return;
    auto self = std::dynamic_pointer_cast<MenuCellScreen>(shared_from_this());
    menuCell->drawItem(itemAt(path), std::static_pointer_cast<HVMenu>(sharedList()), self);
}

double BVMenu::cellHeight(const std::string& cellClass, const Value& item) {
    double height = MenuCellRegistry::cellHeightForItem(cellClass, item, menuList(), *this);
    // A height of zero or less from the registry counts as no answer.
    return height > 0 ? height : kRowHeight;
}

std::shared_ptr<TableViewCell> BVMenu::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    // The name is resolved before the table is asked, so a cell is made and reused under the same
    // identifier.
    std::string identifier = MenuCellRegistry::classNameOrBase(findCellIdentifierForIndexPath(path));
    std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) cell = tableviewCellWithReuseIdentifier(identifier);
    configureCell(*cell, path);
    return cell;
}

double BVMenu::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    return cellHeight(findCellIdentifierForIndexPath(path), itemAt(path));
}

// Inside a page container the cells keep the container's colours.
void BVMenu::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) {
    if (inNowPlayingContainer()) return;
    if (auto* menuCell = dynamic_cast<SBCellBase*>(&cell)) menuCell->willDisplayCellforRowAtIndexPath(path);
}

// ---- artwork and links

void BVMenu::setImageLoader(bool trackImages) {
    // Registers once per screen; the first call's choice about track images stands.
    if (imageLoader_) return;
    unsigned events = ListEventImageLoaded | (trackImages ? ListEventTrackImageLoaded : 0u);
    artwork_ = HVAlbums::catalogue().listeners().registerNotifier(this, events);
    imageLoader_ = true;
}

void BVMenu::queueLinkCheck(const std::string& link, const Value& item) {
    auto entry = std::make_shared<LinkData>();
    entry->setContentUrl(link);
    // The item itself travels as the record's id, and getLinkCheckResult takes it back from there
    // to write the answer into the row.
    entry->setTheId(item);
    LinkChecker::queuedLinkCheckerWithEntry(std::move(entry), linkAnswers_);
}

// The record carries the row's own item, which the cells showing it hold too.
void BVMenu::getLinkCheckResult(const LinkData& result) {
    Value item = result.theId();
    if (!item.isDictionary()) return;
    // With no music link the row keeps an explicit null under executeURL, and no cell is redrawn.
    if (!result.musicUrl()) return item.setObject(Value::null(), Value("executeURL"));
    item.setObject(Value(result.finalUrl()), Value("executeURL"));
    if (std::string icon = BVRadios::playButtonNameForLink(result.finalUrl()); !icon.empty())
        item.setObject(Value(icon), Value("playIcon"));
    auto self = std::dynamic_pointer_cast<MenuCellScreen>(shared_from_this());
    // Cells are matched by identity, not by equal content, so a different row with the same fields
    // is not redrawn. Rows out of sight need nothing here: the answer is in the item when they are
    // next drawn.
    for (SBCellBase* cell : visibleMenuCells())
        if (cell->dataset().isIdenticalTo(item))
            cell->drawItem(item, std::static_pointer_cast<HVMenu>(sharedList()), self);
}

std::vector<SBCellBase*> BVMenu::visibleMenuCells() {
    std::vector<SBCellBase*> cells;
    if (!hasTableView()) return cells;
    for (TableViewCell* cell : tableView().visibleCells())
        if (auto* menuCell = dynamic_cast<SBCellBase*>(cell)) cells.push_back(menuCell);
    return cells;
}

// An album's cover goes to the first cell that waits for it; an image
// loaded by its link to every cell whose source ends the link.
void BVMenu::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) {
    for (SBCellBase* cell : visibleMenuCells()) {
        // A row of -1 marks an image loaded by its link, and albumId then carries that link. The
        // row number is not used to find the cell.
        if (row == -1) {
            if (cell->awaitsLinkedImage(albumId)) cell->setImage(image);
        } else if (cell->awaitsAlbumImage(albumId)) {
            cell->setImage(image);
            return;
        }
    }
}

void BVMenu::announceTrackImageLoaded(const std::shared_ptr<Image>& image, const Value& trackId,
                                      const Value& albumId) {
    // Recorded even if no visible cell waits for the image. Unlike an album cover, the image then
    // goes to every visible cell awaiting this track.
    HVAlbums::setTrackToAlbum(trackId, albumId);
    for (SBCellBase* cell : visibleMenuCells())
        if (cell->awaitsTrackImage(trackId)) cell->setImage(image);
}

}  // namespace hv
