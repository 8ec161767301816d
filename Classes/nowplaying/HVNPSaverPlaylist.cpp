/*
 * Draws the panel's playlist as a table for the screen saver and keeps the playing row near the
 * middle. Tracks are read on demand from the playlist page through a weak pointer, so with the
 * page gone the table has no track rows. The page's reports renew myCurrentTrack_ and the rows and
 * then scroll home; a repeating timer scrolls home too, unless lastscroll_ is recent. Row heights
 * and cell kinds follow the page's current track while scrolling uses myCurrentTrack_, so a report
 * must bring both into step. Two taps become a double tap through tappedHere_ and a timed cancel.
 */
#include "HVNPSaverPlaylist.h"

#include "HVNPSaverCellContent.h"
#include "NPPlaylistTrackArtwork.h"
#include "NPUIPlaylist.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/values/HVTimeFormatter.h"
#include "Classes/server/HVPlayer.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TapGestureRecognizer.h"

namespace hv {

namespace {

constexpr const char* kSaverSpacerCell = "SaverListDummyCell";
constexpr const char* kSaverPlayingCell = "SaverListCellDbl";
constexpr const char* kSaverTrackCell = "SaverListCell";
const Color kSaverEvenStripe = Color::white(1.0 / 3, 0.3);

// The frames of a row's views: an ordinary row's, or the playing track's.
struct SaverRowFrames {
    // All in x, y, width and height. The lower edge of the stripe also sets the height of the
    // row's background, so it has to match the row height: 0 + 85 for kRowHeight, 0 + 160 for
    // kPlayingRowHeight.
    Rect stripe, content, duration, artwork;
    double durationSize;
};
// The duration is centred by its numbers: 26.5 + 32 / 2 = 42.5 is half of 85, and in the playing
// row 64 + 32 / 2 = 80 is half of 160. A new row height has to move it as well.
constexpr SaverRowFrames kSaverOrdinaryFrames{
    {38, 0, 675, 85}, {160, 5, 480, 75}, {658, 26.5, 50, 32}, {43, 5, 75, 75}, 19};
constexpr SaverRowFrames kSaverPlayingFrames{
    {0, 0, 768, 160}, {160, 5, 500, 150}, {678, 64, 80, 32}, {5, 5, 150, 150}, 28};

double saverNow() { return Clock::shared().now(); }

std::string saverDurationText(const Value& track) {
    // A track without a numeric duration, such as the empty Value used when the page is gone, is
    // formatted as 0 seconds.
    const Value& duration = track["duration"];
    return HVTimeFormatter::playTimeString(duration.isNumber() ? duration.doubleValue() : 0);
}

std::shared_ptr<DrawableImage> saverCover(const std::shared_ptr<Image>& image) {
    return image ? std::make_shared<DrawableImage>(image) : nullptr;
}

}  // namespace

HVNPSaverPlaylist::HVNPSaverPlaylist(std::weak_ptr<NPUIPlaylist> playlistView)
    : playlistView_(std::move(playlistView)),
      cancelDoubletap_([this] { cancelDoubletap(); }),
      artwork_(HVAlbums::catalogue().listeners().registerNotifier(this, ListEventImageLoaded)),
      playlistChanges_(NPUIPlaylist::registerPlaylistNotifier(
          this, NPUIPlaylist::kPlaylistChanged | NPUIPlaylist::kCurrentTrackChanged)) {
    // The timer may start before there is a table: scrollHomeAnimated returns at once until
    // loadView has made one.
    myCurrentTrack_ = pageCurrentTrack();
    startUpdateTimer();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    suspendObservation_ =
        center.addObserver(this, kSuspendNotification, nullptr, [this](const Notification&) { suspend(); });
    wakeupObservation_ =
        center.addObserver(this, kWakeupNotification, nullptr, [this](const Notification&) { wakeup(); });
}

HVNPSaverPlaylist::~HVNPSaverPlaylist() = default;

// The count comes from the page now, not from the rows the table last loaded. The two can differ
// until reloadData, which is why notifyCurrentTrackChanged compares them.
int HVNPSaverPlaylist::trackCount() const {
    auto page = playlistView_.lock();
    return page ? int(page->theList().count()) : 0;
}

int HVNPSaverPlaylist::pageCurrentTrack() const {
    auto page = playlistView_.lock();
    // 0 stands both for the first track and for a page that is gone. In the second case trackCount
    // is 0 too, so the range checks of the callers still hold.
    return page ? page->currentTrack() : 0;
}

// ---- the view

void HVNPSaverPlaylist::loadView() {
    table_ = std::make_shared<TableView>(Rect{0, 0, 768, 768}, TableViewStyle::Plain);
    table_->setBackgroundColor(Color::black().withAlpha(0.9));
    table_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table_->setAccessibilityLabel("Saver Playlist");
    // The table is given shared pointers to this page, so the page must already be owned by a
    // shared_ptr when its view is loaded; shared_from_this fails otherwise.
    auto self = std::static_pointer_cast<HVNPSaverPlaylist>(shared_from_this());
    table_->setDataSource(self);
    table_->setDelegate(self);
    setView(table_);
}

void HVNPSaverPlaylist::viewDidLoad() {
    Selector<void(GestureRecognizer&)> tapped([this](GestureRecognizer& tap) { handleTap(tap); }, watch(this));
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget([tapped](GestureRecognizer& recognizer) { tapped(recognizer); });
    table_->addGestureRecognizer(tap);
}

void HVNPSaverPlaylist::viewWillAppear(bool) {
    // Enforced, so a scroll from an earlier showing does not hold the text back, and without
    // animation, so the page comes up with the playing track already in place.
    scrollHomeAnimated(false, true);
    startUpdateTimer();
}

void HVNPSaverPlaylist::viewWillDisappear(bool) { suspend(); }

void HVNPSaverPlaylist::wakeup() {
    if (table_ && table_->window()) startUpdateTimer();
}

// ---- keeping the playing track in view

void HVNPSaverPlaylist::scrollHomeAnimated(bool animated, bool enforce) {
    if (!table_) return;
    // The hold applies to the timer and to the page's reports alike. With a scroll at second 10,
    // the tick at second 21 comes 11 s later and is held by the 15 s limit; the tick at 42 comes
    // 32 s later and scrolls home.
    if (!enforce && lastscroll_ && saverNow() - *lastscroll_ < kScrollHold) return;
    // Checked against the rows the table has loaded, since scrolling to a row it does not have is
    // an error. An empty playlist ends here as well.
    if (myCurrentTrack_ < 0 || myCurrentTrack_ >= table_->numberOfRowsInSection(kTracksSection)) return;
    IndexPath playing{kTracksSection, myCurrentTrack_};
    table_->scrollToRowAtIndexPath(playing, TableViewScrollPosition::Middle, animated);
}

void HVNPSaverPlaylist::scrollViewDidScroll(ScrollView&) { lastscroll_ = saverNow(); }

void HVNPSaverPlaylist::startUpdateTimer() {
    // Called from the constructor, on appearing and on waking; a running timer is kept, so its
    // interval is not started anew and no second one is made.
    if (updateTimer_) return;
    updateTimer_ = std::make_unique<Timer>(kScrollHomeInterval, true, [this](Timer&) { scrollHome(); });
}

// ---- the playlist page's reports

void HVNPSaverPlaylist::notifyPlaylistChange(const Notification&) {
    if (!table_) return;
    // Renewed before the reload and the scroll, because scrollHome goes by this field and checks
    // it against the reloaded row count.
    myCurrentTrack_ = pageCurrentTrack();
    table_->reloadData();
    scrollHome();
}

// A change the rows shown do not fit waits for the next full change: only
// rows that are there are reloaded.
void HVNPSaverPlaylist::notifyCurrentTrackChanged(const Notification&) {
    if (!table_) return;
    int playing = pageCurrentTrack(), rows = table_->numberOfRowsInSection(kTracksSection);
    if (playing < 0 || playing >= trackCount() || trackCount() != rows) return;
    std::vector<IndexPath> changed{IndexPath{kTracksSection, playing}};
    // The row that was playing has to shrink while the new one grows: going from track 3 to 4
    // reloads rows 4 and 3. When the track is the same, the row is listed once, not twice.
    if (myCurrentTrack_ >= 0 && myCurrentTrack_ < rows && myCurrentTrack_ != playing)
        changed.push_back(IndexPath{kTracksSection, myCurrentTrack_});
    table_->beginUpdates();
    table_->reloadRowsAtIndexPaths(changed, TableViewRowAnimation::Fade);
    // Set within the update, ahead of scrollHome, which would otherwise go to the row that has
    // just stopped playing.
    myCurrentTrack_ = playing;
    table_->endUpdates();
    scrollHome();
}

// ---- the double tap

void HVNPSaverPlaylist::handleTap(GestureRecognizer& tap) {
    if (tap.state() != GestureState::Ended) return;
    std::optional<IndexPath> row = table_->indexPathForRowAtPoint(tap.locationInView(table_.get()));
    // A second tap on the marked row plays it. The pending cancel is stopped first and its work
    // done at once, so it cannot fire later and clear the mark of a new first tap.
    if (row && tappedHere_ && *row == *tappedHere_) {
        didSelectRowAtIndexPath(*table_, *row);
        cancelDoubletap_.cancel();
        cancelDoubletap();
    } else if (!tappedHere_) {
        // A first tap beside the rows marks nothing. On a row it opens a span of 0.5 s for the
        // second tap and shows the row selected meanwhile.
        if (!row) return;
        cancelDoubletap_.schedule(kDoubleTapInterval);
        tappedHere_ = row;
        table_->selectRowAtIndexPath(row, true, TableViewScrollPosition::None);
    } else {
        // A second tap elsewhere only ends the pair. After taps on rows 3 and 5 nothing is marked,
        // and row 5 needs two more taps to play.
        cancelDoubletap_.cancel();
        cancelDoubletap();
    }
}

void HVNPSaverPlaylist::cancelDoubletap() {
    if (tappedHere_ && table_) table_->deselectRowAtIndexPath(*tappedHere_, true);
    tappedHere_.reset();
}

void HVNPSaverPlaylist::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    // Spacer rows can be tapped twice like the others, but stand for no track; their row numbers
    // must not reach the player.
    if (path[0] != kTracksSection) return;
    if (HVPlayer* player = HVPlayer::currentPlayer()) player->gotoTrack(path[1]);
}

// ---- the rows

int HVNPSaverPlaylist::numberOfRowsInSection(TableView&, int section) {
    // The two spacer sections of two rows add 2 * 85 = 170 points above the first track and below
    // the last, so that these can be scrolled away from the edges.
    return section == kTracksSection ? trackCount() : kSpacerRows;
}

double HVNPSaverPlaylist::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    // The same test as in cellForRowAtIndexPath, so the height of a row and the frames of its cell
    // agree. Changing one means changing the other.
    return path[0] == kTracksSection && path[1] == pageCurrentTrack() ? kPlayingRowHeight : kRowHeight;
}

std::shared_ptr<TableViewCell> HVNPSaverPlaylist::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    // Frames and border are fixed when a cell is built, so each kind needs its own identifier; a
    // reused ordinary cell would not fit the tall playing row.
    std::string identifier = path[0] != kTracksSection          ? kSaverSpacerCell
                             : path[1] == pageCurrentTrack() ? kSaverPlayingCell
                                                             : kSaverTrackCell;
    std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) cell = tableviewCellWithReuseIdentifier(identifier);
    if (path[0] == kTracksSection) configureCell(*cell, path);
    return cell;
}

std::shared_ptr<TableViewCell> HVNPSaverPlaylist::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    if (identifier == kSaverSpacerCell) {
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        return cell;
    }
    bool playing = identifier == kSaverPlayingCell;
    const SaverRowFrames& frames = playing ? kSaverPlayingFrames : kSaverOrdinaryFrames;
    cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
    auto background = std::make_shared<View>(Rect{0, 0, 768, frames.stripe.maxY()});
    background->setBackgroundColor(Color::clear());
    background->setUserInteractionEnabled(false);
    auto stripe = std::make_shared<View>(frames.stripe);
    stripe->setTag(kStripeTag);
    background->addSubview(stripe);
    // The stripe lies under the content view, not in it. That is why willDisplayCell looks it up
    // from the cell, while the other tagged views are looked up from the content view.
    cell->insertSubview(background, 0);
    auto content = std::make_shared<HVNPSaverCellContent>(frames.content);
    content->setTag(kContentTag);
    auto duration = std::make_shared<Label>(frames.duration);
    duration->setTag(kDurationTag);
    duration->setFont(Font::boldSystemFontOfSize(frames.durationSize));
    duration->setAdjustsFontSizeToFitWidth(true);
    duration->setTextAlignment(TextAlignment::Right);
    duration->setTextColor(Color::whiteColor());
    duration->setHighlightedTextColor(Color::whiteColor());
    duration->setBackgroundColor(Color::clear());
    auto artwork = std::make_shared<ImageView>(frames.artwork);
    artwork->setTag(kArtworkTag);
    artwork->setContentMode(ContentMode::ScaleAspectFit);
    for (const std::shared_ptr<View>& view : std::initializer_list<std::shared_ptr<View>>{content, duration, artwork})
        cell->contentView().addSubview(view);
    if (playing) {
        cell->layer().borderWidth = 1;
        cell->layer().borderColor = Color::darkGray();
    }
    return cell;
}

// Cells are reused, so each view is set again even when the track has no data; a missing cover is
// passed on as null and replaces the one of the row shown before.
void HVNPSaverPlaylist::configureCell(TableViewCell& cell, const IndexPath& path) {
    auto page = playlistView_.lock();
    int row = path[1];
    Value track = page ? page->trackAt(row) : Value();
    if (auto* content = dynamic_cast<HVNPSaverCellContent*>(cell.contentView().viewWithTag(kContentTag))) {
        content->setDataset(track);
        content->setRow(row);
        content->setLastNumber(page ? page->lastNumber() : 0);
        content->setCurrent(row == pageCurrentTrack());
        content->setNeedsDisplay();
    }
    std::string duration = saverDurationText(track);
    if (auto* label = dynamic_cast<Label*>(cell.contentView().viewWithTag(kDurationTag))) label->setText(duration);
    if (page) cell.setAccessibilityLabel(page->rowLabel(row, track, duration));
    if (auto* artwork = dynamic_cast<ImageView*>(cell.contentView().viewWithTag(kArtworkTag)))
        artwork->setImage(saverCover(NPPlaylistTrackArtwork::imageForTrack(track)));
}

void HVNPSaverPlaylist::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) {
    cell.setBackgroundColor(Color::clear());
    // A spacer cell has no stripe and is left plain. Of the tracks, rows 0, 2, 4 get the tint and
    // rows 1, 3, 5 stay clear.
    if (View* stripe = cell.viewWithTag(kStripeTag))
        stripe->setBackgroundColor(path[1] % 2 == 1 ? Color::clear() : kSaverEvenStripe);
}

void HVNPSaverPlaylist::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) {
    if (!table_ || !image) return;
    auto page = playlistView_.lock();
    std::shared_ptr<DrawableImage> cover;
    // Rows out of sight need nothing here, as configureCell asks for the cover when they are
    // shown. One album may match several rows, so the drawable is made at the first match and
    // shared by the rest.
    for (TableViewCell* cell : table_->visibleCells()) {
        std::optional<IndexPath> path = table_->indexPathForCell(*cell);
        if (!path || (*path)[0] != kTracksSection || !page) continue;
        if (!NPPlaylistTrackArtwork::announcementMatches(page->trackAt((*path)[1]), row, albumId)) continue;
        auto* artwork = dynamic_cast<ImageView*>(cell->contentView().viewWithTag(kArtworkTag));
        if (!artwork) continue;
        if (!cover) cover = saverCover(image);
        artwork->setImage(cover);
    }
}

}  // namespace hv
