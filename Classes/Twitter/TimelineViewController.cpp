/*
 * Lists tweets page by page and opens the link of a tapped row. Requests go out through
 * reloadTimeline with pageCounter_; the records come back through LocalTwitterUIDelegate to
 * updateTimeline, where the same counter decides whether they replace the rows or follow them.
 * Link verdicts and pictures arrive separately and change only rows that are visible then. A tap
 * clears reloadData_, so that the next appearance keeps the rows instead of fetching page 1.
 */
#include "Classes/views/HovraColors.h"
#include "TimelineViewController.h"

#include <algorithm>

#include "Classes/browse/BVContextMenu.h"
#include "Classes/browse/BVRadios.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/links/LinkDataTwitter.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "ImageLoadResult.h"
#include "LocalTwitterUIDelegate.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableViewCell.h"
#include "TweetViewController.h"
#include "TwitterInterfaceFiles.h"
#include "TwitterManager.h"

namespace hv {

namespace {

constexpr double kPictureCornerRadius = 6;
constexpr double kPictureBorderWidth = 0.5;
constexpr double kPlayAccessorySize = 30;

}  // namespace

std::shared_ptr<TimelineViewController> TimelineViewController::initWithRootTitle(const std::string& title,
                                                                                  const Value&) {
    // The page has to be owned by a shared pointer, because viewDidLoad and showPicture call
    // shared_from_this. The command is not used.
    return std::make_shared<TimelineViewController>(title);
}

TimelineViewController::TimelineViewController(const std::string& title)
    : PullToRefreshTableViewController(TableViewStyle::Plain), laterPageStop_([this] { stopLoading(); }) {
    setTitle(title);
    TwitterInterfaceFiles::registerAll();
}

TimelineViewController::~TimelineViewController() = default;

const std::shared_ptr<DrawableImage>& TimelineViewController::playDisclosureImage() {
    // Looked up once and then shared by the rows that need it.
    static const std::shared_ptr<DrawableImage> image = DrawableImage::imageNamed("playDisclosure.png");
    return image;
}

const std::shared_ptr<DrawableImage>& TimelineViewController::placeholderImage() {
    static const std::shared_ptr<DrawableImage> image = DrawableImage::imageNamed("twitter user image.png");
    return image;
}

Color TimelineViewController::bvBackgroundColor() const { return HovraColors::paleBackground(); }

TableViewCellSeparatorStyle TimelineViewController::separatorStyle() const { return TableViewCellSeparatorStyle::None; }

// ---- appearance and fetching

void TimelineViewController::viewDidLoad() {
    view().setBackgroundColor(bvBackgroundColor());
    PullToRefreshTableViewController::viewDidLoad();
    dateParser_ = std::make_unique<DateFormatter>(DateFormatter::Style::Short, DateFormatter::Style::Medium);
    HVLog("Current Locale: %s", dateParser_->localeIdentifier().c_str());
    // From here on the delegate holds the page strongly, and timeline news reaches it.
    LocalTwitterUIDelegate::getInstance()->setTimelineController(
        std::static_pointer_cast<TimelineViewController>(shared_from_this()));
    // Both flags are set with the view, so a view loaded anew starts with empty rows and page 1.
    reloadData_ = true;
    firstAppearance_ = true;
    tableView().setSeparatorStyle(separatorStyle());
}

// The first appearance shows the shared spinner over empty rows without
// the footer until page 1 comes.
void TimelineViewController::viewWillAppear(bool animated) {
    if (firstAppearance_) {
        firstAppearance_ = false;
        // Only made transparent; updateTimeline shows the footer again with the first records that
        // are not empty.
        refreshFooterView()->setAlpha(0);
        SharedScreens* shared = SharedScreens::installed();
        // SharedScreens gives a bare pointer; shared_from_this joins the spinner's existing
        // ownership instead of starting a second one.
        if (View* spinner = shared ? shared->spinner() : nullptr) view().addSubview(spinner->shared_from_this());
        items_.clear();
        // The table is reloaded right after the list is emptied, so it does not go on showing rows
        // that items_ no longer has.
        tableView().reloadData();
        pageCounter_ = 1;
    }
    if (NavigationController* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
    PullToRefreshTableViewController::viewWillAppear(animated);
}

// A return from a link a row opened keeps the rows as they were. Any other
// appearance starts again from page 1: asking for the last page pulled up
// would append that page's rows a second time.
void TimelineViewController::viewDidAppear(bool animated) {
    PullToRefreshTableViewController::viewDidAppear(animated);
    // The flag works for one appearance: it is set back here, and the next appearance without a
    // tap before it fetches again.
    if (!reloadData_) {
        reloadData_ = true;
        return;
    }
    pageCounter_ = 1;
    reloadTimeline();
}

void TimelineViewController::reloadTimeline() {
    TwitterManager::getInstance()->getTimeline(kTweetsPerPage, pageCounter_);
}

void TimelineViewController::refresh(bool up) {
    // From page 1, two pulls up ask for pages 2 and 3, and a pull down goes back to 1. The counter
    // moves before the request, since reloadTimeline reads it.
    pageCounter_ = up ? pageCounter_ + 1 : 1;
    reloadTimeline();
}

void TimelineViewController::updateTimeline(const Records& records) {
    // The waiting signs end before the records are looked at, so an empty reply ends them too.
    removeSharedSpinner();
    // Page 1 closes the header at once, while a later page leaves the footer open for
    // kMorePagesStopDelay.
    if (pageCounter_ == 1)
        stopLoading();
    else
        laterPageStop_.schedule(kMorePagesStopDelay);
    // An empty reply keeps the rows already shown, on page 1 as well.
    if (records.empty()) return;
    tableView().setAlpha(1);
    refreshFooterView()->setAlpha(1);
    // With 20 rows shown, 20 records for page 2 make 40 rows, while page 1 drops the old rows
    // whatever their number.
    if (pageCounter_ > 1)
        items_.insert(items_.end(), records.begin(), records.end());
    else
        items_ = records;
    tableView().reloadData();
}

// Ends the shared spinner and the loading state without touching the rows or the page counter.
void TimelineViewController::stopProgress() {
    removeSharedSpinner();
    stopLoading();
}

void TimelineViewController::removeSharedSpinner() {
    SharedScreens* shared = SharedScreens::installed();
    View* spinner = shared ? shared->spinner() : nullptr;
    // Other screens can use the same spinner, so it is removed only while it lies on this page's
    // view.
    if (spinner && spinner->superview() == &view()) spinner->removeFromSuperview();
}

// ---- rows

double TimelineViewController::bvRowHeight() const { return TwitterInterfaceFiles::kTimelineRowHeight; }

void TimelineViewController::connectOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    if (name == "nibLoadedCell")
        nibLoadedCell_ = std::dynamic_pointer_cast<TableViewCell>(view);
    else
        PullToRefreshTableViewController::connectOutlet(name, view);
}

std::shared_ptr<TableViewCell> TimelineViewController::tableviewCellWithReuseIdentifier(const std::string&) {
    // Loading the file with this page as owner hands the cell to connectOutlet, which puts it in
    // nibLoadedCell_.
    InterfaceFile::load(kInterfaceFile, *this);
    // Moving the cell out empties the member, so the page keeps no hold on it and the next load
    // starts from null.
    return std::move(nibLoadedCell_);
}

std::shared_ptr<LinkDataTwitter> TimelineViewController::recordAt(const IndexPath& path) const {
    size_t row = size_t(path[1]);
    // The sign is tested as well as the size, because a negative row turns into a huge number in
    // size_t. With 3 records, rows 0 to 2 give a record and row 3 gives null.
    return path[1] >= 0 && row < items_.size() ? items_[row] : nullptr;
}

void TimelineViewController::configureCell(TableViewCell& cell, const IndexPath& path) {
    std::shared_ptr<LinkDataTwitter> record = recordAt(path);
    if (!record) return;
    // Each label is found by its tag, and a cell without it, or with another kind of view there,
    // is filled as far as possible.
    if (auto* author = dynamic_cast<Label*>(cell.viewWithTag(kAuthorTag))) author->setText(record->author());
    if (auto* message = dynamic_cast<Label*>(cell.viewWithTag(kMessageTag))) message->setText(record->message());
    // The row is what a person taps: it is named by the tweet's words.
    cell.setAccessibilityLabel(record->message());
    showLinkState(cell, *record);
    showDate(cell, *record);
    showPicture(cell, *record);
}

void TimelineViewController::showLinkState(TableViewCell& cell, const LinkDataTwitter& record) {
    // The same cell is configured again when a verdict comes or the page turns, so what an earlier
    // state set must be taken back explicitly.
    if (record.contentUrl().empty()) {
        cell.setAccessoryType(TableViewCellAccessoryType::None);
        cell.setAccessoryView(nullptr);
        cell.setSelectionStyle(TableViewCellSelectionStyle::None);
        cell.setAccessibilityHint("");
        return;
    }
    // A music address makes the row playable; any other link, including one not yet checked, gets
    // the disclosure arrow.
    if (record.musicUrl()) {
        std::string icon = BVRadios::playButtonNameForLink(record.finalUrl());
        // Without an icon name for the link, or without an image of that name, the general play
        // image is used.
        std::shared_ptr<DrawableImage> image = icon.empty() ? nullptr : DrawableImage::imageNamed(icon);
        // The services' play buttons are drawn for double density.
        auto accessory = std::make_shared<ImageView>(image ? image : playDisclosureImage());
        accessory->setFrame({0, 0, kPlayAccessorySize, kPlayAccessorySize});
        cell.setAccessoryView(accessory);
        cell.setAccessibilityHint(StringTable::text("contains playable link", "contains playable link"));
    } else {
        // A play image from an earlier state would otherwise stay on the cell.
        cell.setAccessoryView(nullptr);
        cell.setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        cell.setAccessibilityHint(StringTable::text("contains browsable link", "contains browsable link"));
    }
    cell.setSelectionStyle(TableViewCellSelectionStyle::Blue);
}

// The date keeps 8 points inside the page's right edge, whatever the width.
void TimelineViewController::showDate(TableViewCell& cell, const LinkDataTwitter& record) {
    auto* date = dynamic_cast<Label*>(cell.viewWithTag(kDateTag));
    if (!date) return;
    // A tweet without a date gets an empty text, so a date the cell showed before does not remain.
    date->setText(record.dateSent() && dateParser_ ? dateParser_->stringFromDate(*record.dateSent()) : std::string());
    Rect frame = date->frame();
    // On a page 320 wide, a label 100 wide starts at 320 - 8 - 100 = 212.
    frame.origin.x = view().frame().width() - kDateRightMargin - frame.width();
    // With automatic resizing off, a later change of the cell's size does not move the label from
    // the place computed here.
    date->setAutoresizingMask(0);
    date->setFrame(frame);
}

void TimelineViewController::showPicture(TableViewCell& cell, const LinkDataTwitter& record) {
    auto* picture = dynamic_cast<ImageView*>(cell.viewWithTag(kPictureTag));
    if (!picture) return;
    picture->layer().cornerRadius = kPictureCornerRadius;
    picture->layer().borderWidth = kPictureBorderWidth;
    picture->layer().borderColor = Color::white(2.0 / 3);
    // Without clipping the image would show beyond the rounded corners.
    picture->setClipsToBounds(true);
    // The picture is null when the address is no valid URL or the manager has no image to give
    // yet. The placeholder stands in, and a later result comes through getImageLoadResult. The
    // callback is passed as a weak pointer, so it does not keep the page alive.
    std::shared_ptr<DrawableImage> image;
    if (std::optional<URL> link = URL::create(record.authorPicture()))
        image = TwitterManager::getInstance()->getImage(
            *link, std::weak_ptr<ImageLoaderCallbackProtocol>(
                       std::static_pointer_cast<TimelineViewController>(shared_from_this())));
    picture->setImage(image ? image : placeholderImage());
}

void TimelineViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) {
    // Rows 0, 2 and 4 take the page's pale colour, rows 1, 3 and 5 are white.
    Color color = path[1] % 2 == 1 ? Color::whiteColor() : bvBackgroundColor();
    cell.setBackgroundColor(color);
    // The content view lies over the cell's own background and needs the same colour.
    cell.contentView().setBackgroundColor(color);
}

void TimelineViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation,
                                                                       double duration) {
    PullToRefreshTableViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    // The date's place is computed from the page's width, so the visible rows are configured again
    // for the new one.
    for (const IndexPath& path : tableView().indexPathsForVisibleRows())
        if (TableViewCell* cell = tableView().cellForRowAtIndexPath(path)) configureCell(*cell, path);
}

// ---- news of a link and of a picture

// Only the visible row of the record changes; a row out of view holds the
// same record the checker filled and shows the verdict when it next shows.
void TimelineViewController::updateTweetLinkInTimeline(const std::shared_ptr<LinkDataTwitter>& record) {
    if (!record) return;
    for (const IndexPath& path : tableView().indexPathsForVisibleRows()) {
        size_t row = size_t(path[1]);
        // The table can still show rows that items_ no longer has; the search ends at the first of
        // them.
        if (row >= items_.size()) return;
        // Tweets are matched by id, not by pointer, because the checked record may be another
        // object for the same tweet.
        if (items_[row]->theId().longLongValue() != record->theId().longLongValue()) continue;
        // The list takes the new record too, so a later tap acts on the verdict.
        items_[row] = record;
        if (TableViewCell* cell = tableView().cellForRowAtIndexPath(path)) configureCell(*cell, path);
        return;
    }
}

void TimelineViewController::getImageLoadResult(const ImageLoadResult& result) {
    for (const IndexPath& path : tableView().indexPathsForVisibleRows()) {
        std::shared_ptr<LinkDataTwitter> record = recordAt(path);
        // The row is found again from its present record, since rows may have changed after the
        // picture was asked for. The loop goes on after a match: several tweets by one author
        // share one picture.
        if (!record || record->authorPicture() != result.link().absoluteString()) continue;
        TableViewCell* cell = tableView().cellForRowAtIndexPath(path);
        if (auto* picture = cell ? dynamic_cast<ImageView*>(cell->viewWithTag(kPictureTag)) : nullptr)
            picture->setImage(result.image());
    }
}

// ---- row taps

void TimelineViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path) { handleCellClicked(path); }

void TimelineViewController::accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& path) {
    handleCellClicked(path);
}

// A link whose check has not finished yet opens in the browser.
void TimelineViewController::handleCellClicked(const IndexPath& path) {
    // Cleared before a link can open, because viewDidAppear reads it on the way back.
    reloadData_ = false;
    std::shared_ptr<LinkDataTwitter> record = recordAt(path);
    // Done before the early returns below, so the row does not stay highlighted when nothing
    // opens.
    tableView().deselectRowAtIndexPath(path, true);
    const std::shared_ptr<TwitterManager>& manager = TwitterManager::getInstance();
    if (record && !record->urlChecked()) {
        // The manager may already hold a checked record while the row still has the unchecked one;
        // the tap then uses the checked one.
        std::shared_ptr<LinkDataTwitter> checked = manager->getUpdatedEntryWithLink(record->theId());
        if (checked && checked->urlChecked()) {
            // The index is in range, because recordAt has just found a record at this path.
            items_[size_t(path[1])] = checked;
            record = checked;
        }
    }
    if (!record) {
        HVLog("Can't find data for cell clicked at %i", path[1]);
        return;
    }
    if (record->contentUrl().empty()) return;
    NavigationController* navigation = navigationController();
    if (!navigation) return;
    // The order matters: a failed check is reported even if the record has a music address, and
    // the browser is left for links with neither. A content address that is no valid URL opens
    // nothing.
    if (record->checkError()) {
        manager->handleLinkCheckerError(*record, *navigation);
    } else if (record->musicUrl()) {
        manager->handleMusic(record, navigation);
    } else if (std::optional<URL> link = URL::create(record->contentUrl())) {
        manager->showWebView(*link, *navigation);
    }
}

void TimelineViewController::playMusic(const std::shared_ptr<LinkDataTwitter>& record) {
    if (!record) return;
    // Taken before the menu is built, because the page may be gone when that call returns, and its
    // members must not be touched then.
    std::weak_ptr<ViewController> alive = weak_from_this();
    std::shared_ptr<BVContextMenu> menu = BVRadios::urlContextMenu(record->finalUrl());
    if (!menu || alive.expired()) return;
    // The search compares pointers. A record that has been replaced in the list meanwhile is not
    // found, and the menu is then shown without a row.
    auto found = std::find(items_.begin(), items_.end(), record);
    std::optional<IndexPath> path;
    // The list is one section, so the third record gives the path {0, 2}.
    if (found != items_.end()) path = IndexPath{0, int(found - items_.begin())};
    showContextMenu(menu, path);
}

// ---- composing

void TimelineViewController::createRightBarButton() {
    auto compose = std::make_shared<BarButtonItem>(BarButtonSystemItem::Compose, this,
                                                   [this](BarButtonItem&) { createNewTweet(); });
    compose->setAccessibilityLabel(StringTable::text("Create New Tweet", "Create New Tweet"));
    navigationItem().setRightBarButtonItem(compose);
}

void TimelineViewController::createNewTweet() {
    HVPlayer* player = currentPlayer();
    // Without a player the composer gets an empty value in place of the current track.
    auto composer = TweetViewController::initWithData(player ? player->currentTrack() : Value());
    composer->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presenter().presentModalViewController(composer, true);
}

ViewController& TimelineViewController::presenter() {
    SharedScreens* shared = SharedScreens::installed();
    // The outermost controller is preferred: the tab bar's, then the navigation stack, and the
    // page itself only if neither exists.
    if (ViewController* tabs = shared ? shared->tabBarController() : nullptr) return *tabs;
    if (NavigationController* navigation = navigationController()) return *navigation;
    return *this;
}

}  // namespace hv
