/*
 * Drives a table screen from a list that loads in pieces: the list announces news, and the screen
 * updates its title, progress banner and error banner before reloading the table. The table's
 * sections follow the list's index chunks, with an optional special section in front that shifts
 * the others by one. Colours and separators depend on whether the screen sits in the Now Playing
 * container. News and appearance work together through didAppear_ and doPushOut_, so a level with
 * a single entry is pushed past only once its screen has appeared. Context help and the wiki entry
 * are shared by all screens of the class.
 */
#include "BVBase.h"

#include <algorithm>
#include <map>

#include "BVTableView.h"
#include "ContextMenuScreens.h"
#include "HVNowPlayingPage.h"
#include "MPRootIpad.h"
#include "NPUISegmentedControl.h"
#include "SharedScreens.h"
#include "TVHeaderCell.h"
#include "Classes/library/HVBaseList.h"
#include "Classes/library/HVIndexElement.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVError.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/views/HovraColors.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"

namespace hv {

namespace {

// A bit mask tested against the list's sort. In a matching order the headings are the keys of the
// list's own index chunks instead of letters.
constexpr int kTrackTypeOrders = 0x3c1042;
// Decides where the title goes when there is a special section: with 25 entries it heads the first
// list section, with 26 it moves to the navigation bar and the sections get headings of their own.
constexpr int kShortList = 25;
constexpr double kHeaderWidth = 320;
constexpr const char* kHeaderIdentifier = "defaultHeaderCell";
constexpr TimeInterval kPushoutBackDelay = 0.1;
constexpr TimeInterval kSplashHelpDelay = 1.0;
constexpr TimeInterval kReappearDelay = 1.0;

// Shared by all screens of the class. The two slots are filled through setWikiCommandDict and
// setContextHelp, and contextHelpShown spares further looks at the stored setting.
struct ClassState {
    bool contextHelpShown = false;
    HookSlot<BVBase::WikiEntry> wikiEntry;
    HookSlot<std::function<std::shared_ptr<ViewController>()>> contextHelpMaker;
    std::string contextHelpKey;
};

ClassState& classState() {
    // Made at first use and never deleted, so code that runs while the program ends can still
    // reach it.
    static ClassState* state = new ClassState;
    return *state;
}

std::shared_ptr<DrawableImage> cachedImage(const char* name) {
    static auto* images = new std::map<std::string, std::shared_ptr<DrawableImage>>;
    auto& image = (*images)[name];
    // A null result is not remembered: the entry stays empty and the next call tries to load the
    // image again.
    if (!image) image = DrawableImage::imageNamed(name);
    return image;
}

std::shared_ptr<DrawableImage> headerBackground() {
    // Worked out once and kept for the whole run, even if the result is null.
    static auto* background = new std::shared_ptr<DrawableImage>(
        cachedImage("sectionHeaderBlue28.png") ? cachedImage("sectionHeaderBlue28.png")->stretchableImage(1, 0)
                                                : nullptr);
    return *background;
}

}  // namespace

// ---- making and ending

BVBase::BVBase(TableViewStyle) : serverChange_(HVServer::registerServerNotifier(this, HVServer::EventCurrentServerChanged)) {
    setHidesBottomBarWhenPushed(false);
}

// A banner still up for this screen is taken down, so its end never calls a
// screen that is gone. A shared master loads on for the other screens.
BVBase::~BVBase() {
    if (auto banner = cacheProgress_.lock()) {
        banner->setDelegate(nullptr);
        banner->dismissMe();
    }
    if (myList_) {
        // Taken off the list before the cancel, so that news caused by the cancel does not come
        // back to a screen that is ending.
        myList_->unregisterNotifiersForTarget(this);
        if (!isMaster_) myList_->cancel();
    }
}

const std::vector<std::string>& BVBase::indexElements() { return HVBaseList::letterIndex(); }

int BVBase::count() const { return myList_ ? myList_->count() : 0; }

// Gives 0 without a list. showSpinner acts on a negative number alone, so a screen that has no
// list shows no spinner.
int BVBase::numentries() const { return myList_ ? myList_->numentries() : 0; }

HVBaseList::ListAction BVBase::listAction() {
    return HVBaseList::ListAction("announceListNew", [this](HVBaseList* list) { announceListNew(list); }, lifeOf(this));
}

// ---- colours

bool BVBase::inNowPlayingContainer() const {
    // Goes by the type of the navigation controller at the time of the call, so a screen without
    // one gets the ordinary colours.
    return dynamic_cast<HVNowPlayingPage*>(navigationController()) != nullptr;
}

Color BVBase::bvBackgroundColor() const { return inNowPlayingContainer() ? HovraColors::deepBlue() : HovraColors::paleBackground(); }

Color BVBase::bvTextColor() const { return inNowPlayingContainer() ? Color::whiteColor() : Color::black(); }

Color BVBase::bvLightTextColor() const { return inNowPlayingContainer() ? Color::white(2.0 / 3) : Color::darkGray(); }

Color BVBase::bvSeparatorColor() const {
    return inNowPlayingContainer() ? Color::rgb255(29, 74, 128) : Color::rgb255(204, 232, 238, 0.8);
}

TableViewCellSeparatorStyle BVBase::separatorStyle() const {
    return inNowPlayingContainer() ? TableViewCellSeparatorStyle::SingleLine : TableViewCellSeparatorStyle::None;
}

// White, then the icon in exclusion (its colours inverted against white),
// then the icon again in destination-atop (only where the icon is).
std::shared_ptr<DrawableImage> BVBase::bvMenuImage(const std::shared_ptr<DrawableImage>& image) const {
    if (!image || !inNowPlayingContainer()) return image;
    // The surface is measured in pixels but the drawing below in points, hence the scale: a 20
    // point icon at scale 2 gets a 40 pixel surface.
    auto surface = std::make_shared<CairoSurface>(image->pixelWidth(), image->pixelHeight());
    GraphicsContext context(*surface);
    context.scale(image->scale(), image->scale());
    Rect whole{0, 0, image->size().width, image->size().height};
    if (auto white = cachedImage("white.png")) context.drawImage(*white, whole);
    context.setBlendMode(BlendMode::Exclusion);
    context.drawImage(*image, whole);
    context.setBlendMode(BlendMode::DestinationAtop);
    context.drawImage(*image, whole);
    return std::make_shared<DrawableImage>(std::move(surface), image->scale());
}

std::shared_ptr<View> BVBase::bvAccessoryView() const {
    if (!inNowPlayingContainer()) return nullptr;
    return std::make_shared<ImageView>(cachedImage("white_chevron.png"));
}

std::shared_ptr<DrawableImage> BVBase::shuffleImage() { return cachedImage("shuffle_list_icon.png"); }

// ---- titles

bool BVBase::titleInTitle() const { return count() > kShortList || !offsetItem_; }

void BVBase::setNavigationTitle() {
    if (auto* page = dynamic_cast<HVNowPlayingPage*>(navigationController())) {
        // A title the Now Playing page sets for all its pages goes before the screen's own.
        if (std::optional<std::string> universal = page->universalPageTitle()) {
            navigationItem().setTitle(*universal);
            return;
        }
    }
    navigationItem().setTitle(titleInTitle() ? title_ : std::string());
}

std::string BVBase::titleForHeaderInSection(TableView&, int section) {
    if (offsetItem_ && section == 0) return {};
    int k = listSection(section);
    // Beyond this line myList_ is certain to exist, because count() is 0 without a list.
    if (count() <= kShortList) return k == 0 && offsetItem_ ? title_ : std::string();
    if (myList_->sort() & kTrackTypeOrders) {
        const auto& indexes = myList_->indexes();
        if (size_t(k) >= indexes.size() || !indexes[size_t(k)]->key()) return {};
        return *indexes[size_t(k)]->key();
    }
    const auto& letters = indexElements();
    // A letter the list has no entries for gets no title, and so neither a header view nor any
    // height.
    if (size_t(k) >= letters.size() || !hasSectionForKey(letters[size_t(k)])) return {};
    return letters[size_t(k)];
}

// ---- sections and rows

// A track-type order can have more chunks than the 27 letters: its
// sections are then the list's own.
int BVBase::numberOfSectionsInTableView(TableView&) {
    int sections = int(indexElements().size());
    // An order with 40 chunks gives 40 sections here, and 41 with the special one; one with 10
    // chunks keeps a section for every letter.
    if (myList_ && (myList_->sort() & kTrackTypeOrders)) sections = std::max(sections, int(myList_->indexes().size()));
    return offsetItem_ ? sections + 1 : sections;
}

std::vector<std::string> BVBase::sectionIndexTitlesForTableView(TableView&) {
    return myList_ ? myList_->indexArray() : std::vector<std::string>();
}

int BVBase::sectionForSectionIndexTitle(TableView&, const std::string&, int index) {
    // The index strip knows nothing of the special section, so its first title belongs to table
    // section 1 when there is one.
    return offsetItem_ ? index + 1 : index;
}

int BVBase::numberOfRowsInSection(TableView&, int section) {
    if (offsetItem_ && section == 0) return numberOfRowsInSpecialSection();
    int k = listSection(section);
    // The table may have more sections than the list has chunks, as there is one for each letter;
    // those left over are simply empty.
    if (!myList_ || k < 0 || size_t(k) >= myList_->indexes().size()) return 0;
    const auto& element = myList_->indexes()[size_t(k)];
    return element ? element->count() : 0;
}

bool BVBase::hasSectionForKey(const std::string& key) const { return myList_ && myList_->hasSectionForKey(key); }

double BVBase::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    return offsetItem_ && path[0] == 0 ? bvSpecialRowHeight() : bvRowHeight();
}

std::shared_ptr<TableViewCell> BVBase::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    if (!offsetItem_ || path[0] != 0) return rowCell(table, path, cellIdentifier());
    // The special row has an identifier of its own, so its cells, which are built differently, do
    // not mix with those of the ordinary rows.
    std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier("SpecialCell");
    if (!cell) cell = specialTableviewCellWithReuseIdentifier("SpecialCell");
    configureCell(*cell, path);
    return cell;
}

std::shared_ptr<TableViewCell> BVBase::rowCell(TableView& table, const IndexPath& path, const std::string& identifier) {
    std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) cell = tableviewCellWithReuseIdentifier(identifier);
    // A reused cell still shows its former row, so configureCell has to set everything that can
    // differ between rows.
    configureCell(*cell, path);
    return cell;
}

// Rows alternate by their place in the whole list; the special rows are white.
void BVBase::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) {
    int row = myList_ ? myList_->rowForIndexPath(path, offsetItem_) : -1;
    // False for a place below the section's last row, which then gets the plain background.
    bool covered = numberOfRowsInSection(tableView(), path[0]) > path[1];
    // List rows 1, 3 and 5 are white, while 0, 2 and 4 take the background colour. A row of -1
    // means a special row or no list, and is white if covered.
    bool white = covered && (row == -1 || row % 2 == 1);
    setRowColor(cell, white ? Color::whiteColor() : bvBackgroundColor());
}

void BVBase::setRowColor(TableViewCell& cell, const Color& color) const {
    cell.setBackgroundColor(color);
    cell.contentView().setBackgroundColor(color);
    if (offsetItem_) {
        // The special row's label has a filled background of its own, which would stand out as a
        // block if it kept the old colour.
        if (View* label = cell.viewWithTag(kLabelTag)) label->setBackgroundColor(color);
    }
}

// ---- headers

std::shared_ptr<View> BVBase::viewForHeaderInSection(TableView& table, int section) {
    std::string title = titleForHeaderInSection(table, section);
    if (title.empty()) return nullptr;
    // Called before the lookups below, so headers this table no longer needs can be used again.
    TVHeaderCell::reuseCellsWithIdentifier(kHeaderIdentifier, &table);
    // Pools are shared by every table: a header showing in another table stays there.
    TVHeaderCell* found = TVHeaderCell::findHeaderWithCellIdentifier(kHeaderIdentifier, section);
    std::shared_ptr<TVHeaderCell> header =
        found && found->superview() == &table ? std::static_pointer_cast<TVHeaderCell>(found->shared_from_this())
                                              : TVHeaderCell::dequeueReusableCellWithIdentifier(kHeaderIdentifier);
    // Subviews are added only to a header made here; one found or taken from the pool has them
    // already and just needs configuring.
    if (!header) {
        header = TVHeaderCell::initWithFrame({0, 0, kHeaderWidth, kHeaderHeight}, kHeaderIdentifier);
        createHeaderCell(*header);
    }
    header->setTag(section);
    configureHeaderCell(*header, section, title);
    return header;
}

double BVBase::heightForHeaderInSection(TableView& table, int section) {
    // Uses the same test as viewForHeaderInSection, so a section without a header view takes up no
    // height either.
    return titleForHeaderInSection(table, section).empty() ? 0 : kHeaderHeight;
}

void BVBase::createHeaderCell(TVHeaderCell& header) {
    Rect bounds = header.bounds();
    auto background = std::make_shared<ImageView>(headerBackground());
    // Starts one point above the header and, being one point taller, still ends at its lower edge.
    background->setFrame({bounds.origin.x, -1, bounds.width(), bounds.height() + 1});
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    header.addSubview(background);
    // At 320 points wide the label takes 288, from 10 to 298, leaving 22 free on the right.
    // configureHeaderCell repeats this sum for the table's real width.
    auto label = std::make_shared<Label>(Rect{10, 2, bounds.width() - 32, 22});
    label->setAutoresizingMask(FlexibleWidth);
    label->setFont(Font::boldSystemFontOfSize(17));
    label->setTextColor(Color::whiteColor());
    label->setBackgroundColor(Color::clear());
    label->setShadowColor(Color::darkGray());
    label->setShadowOffset({0, -1});
    label->setMinimumFontSize(14);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setTextAlignment(TextAlignment::Left);
    label->setTag(kLabelTag);
    header.addSubview(label);
    header.setContentMode(ContentMode::ScaleToFill);
}

void BVBase::configureHeaderCell(TVHeaderCell& header, int section, const std::optional<std::string>& title) {
    Rect bounds = header.bounds();
    double width = tableView().frame().width();
    // Headers are made 320 points wide and may come from another table's pool, so the width is set
    // again at each use.
    header.setBounds({bounds.origin, {width, bounds.height()}});
    auto* label = dynamic_cast<Label*>(header.viewWithTag(kLabelTag));
    if (!label) return;
    label->setFrame({10, 2, width - 32, 22});
    label->setText(title ? *title : titleForHeaderInSection(tableView(), section));
}

// ---- the special section

std::shared_ptr<TableViewCell> BVBase::specialTableviewCellWithReuseIdentifier(const std::string& identifier) {
    double h = bvSpecialRowHeight();
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    cell->setOpaque(true);
    cell->setBackgroundColor(bvBackgroundColor());
    // Centred in height: in a row 60 points high the label starts at 15. The x of 85 leaves room
    // for the square image at the left.
    auto label = std::make_shared<Label>(Rect{85, (h - 30) / 2, 200, 30});
    label->setTag(kLabelTag);
    label->setFont(Font::boldSystemFontOfSize(19));
    label->setMinimumFontSize(15);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setTextAlignment(TextAlignment::Left);
    label->setLineBreakMode(LineBreakMode::MiddleTruncation);
    label->setAutoresizingMask(FlexibleRightMargin);
    label->setBackgroundColor(bvBackgroundColor());
    label->setTextColor(Color::black());
    label->setHighlightedTextColor(Color::whiteColor());
    cell->contentView().addSubview(label);
    auto image = std::make_shared<HVImageControl>(Rect{0, 0, h, h});
    image->setTag(kImageTag);
    cell->contentView().addSubview(image);
    return cell;
}

void BVBase::configureSpecialCell(TableViewCell& cell, const IndexPath&) {
    double h = bvSpecialRowHeight();
    // The special row draws its text in a label of its own and speaks it.
    std::string text = StringTable::text("ALL_SONGS", "All Songs");
    cell.setAccessibilityLabel(text);
    if (auto* label = dynamic_cast<Label*>(cell.viewWithTag(kLabelTag))) {
        label->setText(text);
        // With the image hidden, the text moves left from 85 to 10. The height is centred with one
        // point taken off the row: 61 gives 15.
        label->setFrame({10, (h - 1 - 30) / 2, 275, 30});
    }
    if (auto* image = dynamic_cast<HVImageControl*>(cell.viewWithTag(kImageTag))) {
        image->setImage(nullptr);
        image->setHidden(true);
    }
}

// ---- list news

void BVBase::announceListNew(HVBaseList* list) {
    if (!list) return;
    SharedScreens* shared = SharedScreens::installed();
    if (View* spinner = shared ? shared->spinner() : nullptr) spinner->removeFromSuperview();
    setNavigationTitle();
    // A level with just one entry is passed over. If its screen has not appeared yet, only
    // doPushOut_ is set, and viewDidAppear does the push.
    if (myList_ && myList_->numentries() == 1 && myList_->count() == 1) {
        if (didAppear_) {
            pushout();
        } else {
            doPushOut_ = true;
        }
    }
    if (isMaster_) updateCacheProgress(*list);
    // showErrorBanner is asked only after a failure. When it has dealt with the error the table is
    // not reloaded, so the rows already on screen stay.
    bool reload = !(list->state() & HVBaseList::StateFailed) || !showErrorBanner();
    if (reload) {
        if (!keepsEditingOnNewRows()) {
            if (TextField* field = currentEdit()) {
                // Raised before the field gives up the focus, so code that runs as the edit ends
                // can see that the rows are about to change. It is lowered again after the reload.
                dataInvalid_ = true;
                field->resignFirstResponder();
            }
            endEditing();
        }
        reloadTable();
    }
    dataInvalid_ = false;
    // Comes after the reload, because the size has to fit the new rows.
    if (inPopoverWrapper()) schedulePopoverSizing();
}

// While a master loads, the banner shows count / total (within 0...1). A
// load ends complete, found unchanged (a stored copy the server confirms) or
// failed; the banner goes with it.
void BVBase::updateCacheProgress(HVBaseList& list) {
    bool added = list.state() & HVBaseList::StateAdded;
    bool ended = (list.state() & HVBaseList::StateUnchanged) || (list.state() & HVBaseList::StateFailed);
    auto banner = cacheProgress_.lock();
    NavigationController* navigation = navigationController();
    if (added && !ended && !banner && !suppressCacheProgress_ && navigation) {
        banner = HVCacheProgress::initWithStringAndOffsetPosition(std::nullopt, NavigationBar::kHeight);
        banner->showIn(navigation->view());
        // The banner lies in the navigation controller's view, which other screens share, so it is
        // shown only while this one is on top. viewDidAppear and viewWillDisappear switch it
        // later.
        banner->view().setHidden(navigation->topViewController() != this);
        banner->setDelegate(this);
        cacheProgress_ = banner;
    }
    if (banner) {
        double total = list.numentries();
        // 30 entries of 120 give 0.25. An unknown or zero total gives 0 and avoids the division,
        // and a count above the total stops at 1.
        banner->setProgressValue(total > 0 ? std::clamp(list.count() / total, 0.0, 1.0) : 0.0);
    }
    if (ended) {
        if (banner) banner->dismissMe();
        // Has to follow the dismissal: a banner that goes calls HVCacheProgressWillDismiss, which
        // sets this flag, and the next load would then get no banner.
        suppressCacheProgress_ = false;
    }
}

// One banner at a time: false (the table reloads) when one is up already.
bool BVBase::showErrorBanner() {
    if (view().viewWithTag(kErrorBannerTag)) return false;
    // The list's own error comes first; the server connection is examined only if the list has no
    // text to offer.
    Value error = myList_ ? myList_->lastError() : Value();
    std::string text = error.isString() ? error.string() : std::string();
    if (text.empty()) {
        HVServer::evaluateConnectionError();
        if (HVServer::errorState() != 0) text = HVServer::currentError().stringValue();
    }
    // Without a text no banner appears, yet the answer is still true, so the caller leaves the
    // table as it is.
    if (text.empty()) return true;
    auto banner = HVError::initWithErrorString(text);
    banner->view().setTag(kErrorBannerTag);
    banner->showIn(view());
    return true;
}

void BVBase::reloadTable() {
    if (hasTableView()) tableView().reloadData();
}

void BVBase::announceListComplete(HVBaseList* list) {
    if (isMaster_ && list) updateCacheProgress(*list);
    SharedScreens* shared = SharedScreens::installed();
    // All screens share one spinner, so this takes it down wherever it is at the moment.
    if (View* spinner = shared ? shared->spinner() : nullptr) spinner->removeFromSuperview();
    if (NavigationController* navigation = navigationController()) navigation->setToolbarHidden(true, true);
    if (inPopoverWrapper()) schedulePopoverSizing();
}

void BVBase::HVCacheProgressWillDismiss(HVCacheProgress*) {
    cacheProgress_.reset();
    // A banner dismissed during a load stays away for the rest of it; updateCacheProgress lifts
    // this when the load has ended.
    suppressCacheProgress_ = true;
}

void BVBase::showSpinner() {
    if (numentries() >= 0) return;
    SharedScreens* shared = SharedScreens::installed();
    if (View* spinner = shared ? shared->spinner() : nullptr) view().addSubview(spinner->shared_from_this());
}

void BVBase::refreshView(int mode) {
    if (myList_) myList_->refreshList(mode);
}

void BVBase::redrawView() {
    if (!hasTableView()) return;
    // Configures the visible rows in place instead of reloading, which keeps the selection and the
    // scroll position.
    for (const IndexPath& path : tableView().indexPathsForVisibleRows()) {
        if (TableViewCell* cell = tableView().cellForRowAtIndexPath(path)) configureCell(*cell, path);
    }
}

bool BVBase::isActiveMenuItem() const {
    SharedScreens* shared = SharedScreens::installed();
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    return tabs && navigationController() && tabs->selectedViewController() == navigationController();
}

void BVBase::makeActiveMenuItem() {
    SharedScreens* shared = SharedScreens::installed();
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    NavigationController* navigation = navigationController();
    if (tabs && navigation && !isActiveMenuItem()) tabs->setSelectedViewController(navigation->shared_from_this());
}

// The list goes with the server; a visible screen makes a new one 1.0 s later.
void BVBase::notifyServerChange(const Notification&) {
    if (myList_) {
        myList_->clearList();
        myList_->cancel();
        // Dropped before the reload below, so that the table finds no list and comes out empty of
        // list rows.
        myList_.reset();
    }
    if (hasTableView()) reloadTable();
    // Stands in for an appearance that will not come by itself, as the screen is already showing.
    // Other screens do the same work when they are next shown.
    if (isActiveMenuItem()) delayed_.perform("viewWillAppear", kReappearDelay, [this] { viewWillAppear(false); });
}

// ---- single-entry levels

void BVBase::doPushOut() {
    // Lowered first, so that coming back to this screen later does not push again.
    doPushOut_ = false;
    pushout();
}

// The short delay lets viewDidAppear return before the navigation stack changes.
void BVBase::scheduleBackOut() { delayed_.perform("backOut", kPushoutBackDelay, [this] { backOut(); }); }

// ---- context help

bool BVBase::didShowSplashHelp(bool force) {
    ClassState& state = classState();
    SharedScreens* shared = SharedScreens::installed();
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    // Not over another modal screen: asked again at the next appearance.
    if (tabs && tabs->modalViewController() && !force) return true;
    if (force) {
        state.contextHelpShown = true;
        return true;
    }
    if (state.contextHelpShown) return true;
    // Without the overlay there is nothing to show, and nothing to mark.
    if (!state.contextHelpMaker) return true;
    // The stored mark is looked up until it is found once; from then on contextHelpShown answers
    // for the rest of the run.
    if (AppState::get(state.contextHelpKey).stringValue() == "1.0") {
        state.contextHelpShown = true;
        return true;
    }
    return false;
}

void BVBase::showSplashHelp() {
    ClassState& state = classState();
    SharedScreens* shared = SharedScreens::installed();
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    std::shared_ptr<ViewController> help = state.contextHelpMaker ? state.contextHelpMaker.get()() : nullptr;
    // Leaves before anything is marked, so help that could not be presented is tried again at a
    // later appearance.
    if (!tabs || !help) return;
    help->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    tabs->presentModalViewController(help, true);
    didShowSplashHelp(true);
}

void BVBase::addWikiEntry(ViewController& menu, const IndexPath& path) const {
    ContextMenuScreens* screens = ContextMenuScreens::installed();
    if (!screens || !myList_) return;
    // offsetItem_ goes along so that the path is read with the special section counted. An empty
    // entry adds nothing to the menu.
    if (Value entry = wikiCommandDict(myList_->entryForIndexPath(path, offsetItem_)))
        screens->addCustomItems(menu, Value::array({entry}));
}

Value BVBase::wikiCommandDict(const Value& row) {
    const auto& wiki = classState().wikiEntry;
    return wiki ? wiki.get()(row) : Value();
}

Registration BVBase::setWikiCommandDict(WikiEntry entry) { return classState().wikiEntry.install(std::move(entry)); }

Registration BVBase::setContextHelp(ContextHelp help) {
    // Stored before the maker goes in, since didShowSplashHelp looks up the key as soon as there
    // is a maker.
    classState().contextHelpKey = help.helpKey;
    return classState().contextHelpMaker.install(std::move(help.make));
}

// Clears the mark alone; an installed wiki entry or help maker stays.
void BVBase::resetClassStateForTesting() { classState().contextHelpShown = false; }

// ---- life cycle

void BVBase::loadView() {
    auto table = makeTable(TableViewStyle::Plain);
    table->setSectionIndexMinimumDisplayRowCount(minRowsForIndex());
    table->setBackgroundColor(bvBackgroundColor());
    table->setSeparatorColor(bvSeparatorColor());
    table->setRowHeight(bvRowHeight());
    if (auto* page = dynamic_cast<HVNowPlayingPage*>(navigationController()))
        table->setContentInset(page->adaptInsets(table->contentInset()));
    setTableView(std::move(table));
    // Comes last because the size is taken from the content, which needs the table to be in place.
    if (inPopoverWrapper()) setPopoverSizeForContent();
}

void BVBase::viewDidLoad() {
    // A modal screen needs its right button for Cancel, so createRightBarButton is left out there.
    if (isModal_) {
        navigationItem().setRightBarButtonItem(
            std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, this, [this](BarButtonItem&) { dismissMe(); }));
    } else {
        createRightBarButton();
    }
    BVFundament::viewDidLoad();
}

void BVBase::viewWillAppear(bool animated) {
    // Until viewDidAppear sets it again, news of a single entry is only noted and not acted upon.
    didAppear_ = false;
    // Read again each time, because another screen with the same key may have changed the mode
    // meanwhile.
    if (playModeButton_) playModeButton_->setMode(AppState::get(playmodeKey()));
    if (std::optional<IndexPath> selected = tableView().indexPathForSelectedRow())
        tableView().deselectRowAtIndexPath(*selected, false);
    // Has to come before setNavigationTitle, which may blank the item's title for a short list.
    // The back button below then still has the full title.
    if (title_.empty()) title_ = navigationItem().title();
    setNavigationTitle();
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(title_, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
    if (NavigationController* navigation = navigationController()) navigation->navigationBar().setTranslucent(false);
    tableView().setSeparatorStyle(separatorStyle());
    BVFundament::viewWillAppear(animated);
    reloadTable();
    showSpinner();
    if (NavigationController* navigation = navigationController()) navigation->setToolbarHidden(true, true);
    if (inPopoverWrapper()) schedulePopoverSizing();
}

void BVBase::viewDidAppear(bool animated) {
    didAppear_ = true;
    BVFundament::viewDidAppear(animated);
    if (auto banner = cacheProgress_.lock(); banner && isMaster_) banner->view().setHidden(false);
    // At most one of these happens per appearance. Going back comes first, then a push that was
    // put off, and help only if neither is due.
    if (popout_) {
        scheduleBackOut();
    } else if (doPushOut_) {
        doPushOut();
    } else if (!didShowSplashHelp(false) && !isModal_) {
        delayed_.perform("showSplashHelp", kSplashHelpDelay, [this] { showSplashHelp(); });
    }
}

void BVBase::viewWillDisappear(bool animated) {
    if (auto banner = cacheProgress_.lock(); banner && isMaster_) banner->view().setHidden(true);
    // The help waits a second after the screen appears; leaving within that time must stop it from
    // opening over another screen.
    delayed_.cancel("showSplashHelp");
    BVFundament::viewWillDisappear(animated);
}

void BVBase::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) {
    redrawView();
    auto banner = cacheProgress_.lock();
    NavigationController* navigation = navigationController();
    // A hidden banner is not moved, since this screen is then not the one on top.
    if (!banner || banner->view().isHidden() || !navigation) return;
    Rect frame = banner->view().frame();
    Rect bar = navigation->navigationBar().frame();
    // Places the banner below the bar at the bar's new width: a bar 44 points high puts it at 64.
    banner->view().setFrame({frame.origin.x, bar.height() + 20, bar.width(), frame.height()});
}

}  // namespace hv
