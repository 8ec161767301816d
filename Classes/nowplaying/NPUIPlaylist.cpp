/*
 * Holds a local copy of the current player's playlist and keeps a sectioned table, the server and
 * the listening views in step with it. A reported change passes through checkPlaylistWithTimestamp
 * to populate; the loader's replies then come back through popCometdTracks to popTracks, which
 * merges a page, posts the change and redraws. Moves and deletes change the held rows at once and
 * raise the player's inhibit, which falls again when cleanupChange and finishCleanup, or
 * errorCleanup, close the edit. Because rows map to paths by fixed groups of 25, the table is
 * reloaded shortly after each such edit to restore the grouping.
 */
#include "NPUIPlaylist.h"

#include <algorithm>
#include <climits>

#include "NPSmallPlaylistCellContent.h"
#include "Classes/server/HVCometdLoader.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/values/HVTimeFormatter.h"
#include "Classes/values/NSArrayHovra.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HovraColors.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

constexpr const char* kPlaylistCellIdentifier = "PlaylistCell";

// The mark is kept in the track's own dictionary, not in a list of indexes, so a dragged row
// carries it along. A row replaced by a loaded page has only what the new dictionary holds.
void setCheckMark(Value track, bool checked) {
    track.setObject(checked ? Value::boolean(true) : Value(), Value(NPUIPlaylist::kSelectedKey));
}

bool isChecked(const Value& track) { return track.isDictionary() && track.objectForKey(NPUIPlaylist::kSelectedKey); }

// The track's own place in the playlist, when it names one.
std::optional<int> playlistIndexOf(const Value& track) {
    if (!track.isDictionary()) return std::nullopt;
    Value index = numericalForKey(track, "playlist index");
    // A missing index stays distinct from index 0: the page merge takes it as 0, while
    // popCurrentTrack ignores the track.
    if (!index) return std::nullopt;
    return index.intValue();
}

}  // namespace

// Both observers sit in one shared vector that the returned token empties, so letting the token go
// ends them together. They capture the bare target pointer, so the token must go before the target
// does.
Registration NPUIPlaylist::registerPlaylistNotifier(NPUIPlaylistListener* target, unsigned events) {
    auto tokens = std::make_shared<std::vector<Registration>>();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    if (events & kPlaylistChanged)
        tokens->push_back(center.addObserver(target, kPlaylistChangedName, nullptr,
                                             [target](const Notification& n) { target->notifyPlaylistChange(n); }));
    if (events & kCurrentTrackChanged)
        tokens->push_back(center.addObserver(target, kCurrentTrackChangedName, nullptr, [target](const Notification& n) {
            target->notifyCurrentTrackChanged(n);
        }));
    return Registration([tokens] { tokens->clear(); });
}

NPUIPlaylist::NPUIPlaylist()
    : theList_(Value::arrayWithCapacity(100)), updateTimer_([this] {
          // The timer is armed again on each firing, which makes it repeat every 21 seconds until
          // suspend cancels it.
          updateTimer_.schedule(kScrollHomeInterval);
          scrollHome();
      }) {
    navigationItem().setTitle(pageTitle());
    startUpdateTimer();
}

NPUIPlaylist::~NPUIPlaylist() {
    // The loader was given this page as its target, so a load still running is cancelled before
    // the page goes.
    if (requestor_) requestor_->cancel();
}

std::string NPUIPlaylist::pageTitle() const { return StringTable::text("CURRENT_PLAYLIST", "Current Playlist"); }

int NPUIPlaylist::heldCount() const { return int(theList_.count()); }

Value NPUIPlaylist::trackAt(int index) const {
    // Paths can run past the held rows while a delete settles. With 60 rows and 2 deleted from
    // section 0, the last path (2, 9) gives index 59 though only 58 rows are held.
    if (index < 0 || index >= heldCount()) return Value();
    return dictionaryAtIndex(theList_, size_t(index));
}

void NPUIPlaylist::launchNotifications(unsigned events) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    if (events & kPlaylistChanged) center.post(kPlaylistChangedName, this);
    if (events & kCurrentTrackChanged) center.post(kCurrentTrackChangedName, this);
}

HVPlayer* NPUIPlaylist::player() const { return HVPlayer::currentPlayer(); }

// ---- reloading

void NPUIPlaylist::checkPlaylistWithTimestamp(double timestamp, int tracks) {
    HVPlayer* current = player();
    // A newer timestamp, another track count or another player each suffice to go on. With 500 and
    // 40 held, a report of (500, 40) stops here, while (500, 41) continues.
    if (timestamp_ >= timestamp && tracks == numTracks_ && current == currentPlayer_) return;
    currentPlayer_ = current;
    // While the inhibit stands the report is dropped before numTracks_ changes, so a later report
    // of the same new count still differs.
    if (current && current->checkInhibit()) return;
    numTracks_ = tracks;
    if (current) current->resetInhibit(true);
    // The edits are forgotten along with the inhibit they raised. An answer that arrives late then
    // finds no pending edit in endOfEdit and lowers nothing.
    pendingEdits_ = 0;
    // The reported timestamp is not stored here; popTracks takes it from the first page that
    // really arrives.
    populate();
}

Value NPUIPlaylist::cmdLoadDict() const {
    return Value::dictionary({{"cmd", Value::array({"status"})},
                              {"params", Value::dictionary({{"tags", "uBjJKlaxdN"}})}});
}

void NPUIPlaylist::ensureLoader() {
    HVPlayer* current = player();
    std::string playerID = current ? current->playerID() : std::string();
    // A load under way for another player would finish with that player's
    // playlist: it is dropped and the load starts over.
    if (requestor_ && (!loadUnderWay_ || playerID == loadingPlayerID_)) return;
    if (requestor_) requestor_->cancel();
    // Cleared before the new loader is made, so that no load counts as running if none can be
    // created.
    loadUnderWay_ = false;
    requestor_ = HVCometdLoader::initWithServer(HVServer::currentServer(), current);
    if (!requestor_) return;
    requestor_->setJiveCommand(cmdLoadDict());
    requestor_->setStartIncrement(kPageSize, kPageSize);
    requestor_->setCountKey("playlist_tracks", "playlist_loop");
    requestor_->setTarget(this, HV_SELECTOR(this, NPUIPlaylist, popCometdTracks),
                          HV_SELECTOR(this, NPUIPlaylist, loadFailed));
}

void NPUIPlaylist::populate() {
    ensureLoader();
    if (!requestor_ || loadUnderWay_) return;
    HVPlayer* current = player();
    // The player's ID is noted so that ensureLoader can tell whether a running load still belongs
    // to the current player. An empty ID stands for no player.
    loadingPlayerID_ = current ? current->playerID() : std::string();
    // Set before startLoading, or a reply handled within that call would have its clearing of the
    // flag overwritten.
    loadUnderWay_ = true;
    requestor_->startLoading();
}

void NPUIPlaylist::restartLoad() {
    if (requestor_) requestor_->cancel();
    // Dropping the loader makes ensureLoader build a new one that begins at the first page. The
    // flag must be cleared too, or populate would return at once.
    requestor_.reset();
    loadUnderWay_ = false;
    populate();
}

// A failed page ends the load; the next change the panel reports loads again.
void NPUIPlaylist::loadFailed(const std::string&, HVJSONRPCRequest*) { loadUnderWay_ = false; }

void NPUIPlaylist::popCometdTracks(const Value& message, HVPlayer*) {
    if (!message.isDictionary()) return;
    Value data = message.objectForKey("data");
    if (!data.isDictionary()) return;
    Value loop = data.objectForKey("playlist_loop");
    // The start index tells whether this page is the last. Of 60 tracks, the page at 25 reaches 50
    // and the load goes on; the page at 50 holds 10, reaches 60 and ends it.
    int start = playlistIndexOf(dictionaryAtIndex(loop, 0)).value_or(0);
    // An empty page is past the end of a playlist that shrank meanwhile: the
    // load is over as well, or no later change could start another.
    if (!loop.isArray() || loop.count() == 0 || start + int(loop.count()) >= intForKey(data, "playlist_tracks"))
        loadUnderWay_ = false;
    // The merge comes after the flag is settled, because it may call restartLoad, which sets the
    // flag again for the new load.
    popTracks(data);
}

void NPUIPlaylist::popTracks(const Value& data) {
    int heldBefore = heldCount();
    int total = std::max(0, intForKey(data, "playlist_tracks"));
    Value loop = data.objectForKey("playlist_loop");
    if (loop.isArray()) {
        Value first = dictionaryAtIndex(loop, 0);
        int start = playlistIndexOf(first).value_or(0);
        // Only the page that starts the playlist sets the timestamp. If the playlist changes while
        // later pages arrive, the next report is newer than this value and loads it again.
        if (start == 0) timestamp_ = numericalForKey(data, "playlist_timestamp").doubleValue();
        // Rows are merged before the current track is updated, since updateCurrentTrack marks and
        // scrolls only to a row already held.
        mergeRows(loop, total);
        updateCurrentTrack(intForKey(data, "playlist_cur_index"));
    } else if (total == 0) {
        // A reply without rows empties the list only when the total is 0 as well; with a positive
        // total the held rows stay.
        theList_.removeAllObjects();
    }
    // Stored before the notification, so listeners that read the page in answer to it see the new
    // count.
    numTracks_ = total;
    launchNotifications(kPlaylistChanged);
    // Rows replaced in place leave the sections as they were: only the
    // rows in view are drawn again, not the whole table laid out anew.
    if (heldCount() == heldBefore && !beingDeletedTotal_) {
        reconfigureVisibleCells();
    } else {
        reloadTable();
    }
    didMerge();
}

void NPUIPlaylist::mergeRows(const Value& loop, int total) {
    while (heldCount() > total) theList_.removeObjectAtIndex(theList_.count() - 1);
    int start = playlistIndexOf(dictionaryAtIndex(loop, 0)).value_or(0);
    int held = heldCount();
    // A page beyond the held rows would leave a gap, and every later row
    // would stand at another track's place: it is refused and the playlist
    // loaded again from the start.
    if (start > held) {
        // A page that starts at or past the total is simply dropped. With 25 rows held and a total
        // of 80, a page starting at 50 restarts the load.
        if (start < total) restartLoad();
        return;
    }
    int index = start;
    for (const Value& track : loop.items()) {
        // Surplus tracks of the page are left out. Together with the trimming above, this keeps
        // the held rows from exceeding the total.
        if (index >= total) break;
        if (index < heldCount()) {
            theList_.replaceObjectAtIndex(size_t(index), track);
        } else {
            // The index equals the held count here, because start was not beyond it and each
            // append raises both by one. The track therefore lands at its own index.
            theList_.addObject(track);
        }
        ++index;
    }
}

// ---- the current track

void NPUIPlaylist::updateCurrentTrack(int index) {
    if (index == currentTrack_) return;
    int old = currentTrack_;
    // Changed before the post, so listeners read the new index. It is kept even when that row has
    // not been loaded yet; configureCell marks the row once it is drawn.
    currentTrack_ = index;
    launchNotifications(kCurrentTrackChanged);
    if (index < 0 || index >= heldCount()) return;
    moveCurrentTrackMark(old);
    scrollHome();
}

void NPUIPlaylist::moveCurrentTrackMark(int oldIndex) {
    if (!tableView_) return;
    // The old row loses the mark and the new one gains it. A row without a cell needs no work,
    // since configureCell compares the index when it is next drawn.
    for (int index : {oldIndex, currentTrack_}) {
        if (TableViewCell* cell = tableView_->cellForRowAtIndexPath(pathOf(index))) configureCell(*cell, pathOf(index));
    }
}

void NPUIPlaylist::popCurrentTrack(const Value& track) {
    std::optional<int> index = playlistIndexOf(track);
    // With 40 rows held, a track at index 39 updates the last row, one at 40 is appended and one
    // at 41 is ignored.
    if (!index || *index < 0) return;
    if (*index < heldCount()) {
        Value row = theList_.objectAtIndex(size_t(*index));
        if (row.isDictionary()) {
            // Fields are written over the held row one by one, so keys the incoming track lacks,
            // such as the check mark, stay.
            for (const auto& [key, value] : track.entries()) row.setObject(value, key);
        } else {
            theList_.replaceObjectAtIndex(size_t(*index), track.copy());
        }
    } else if (*index == heldCount()) {
        theList_.addObject(track.copy());
    } else {
        // Appended, it would stand at another track's place.
        return;
    }
    launchNotifications(kPlaylistChanged);
    reloadTable();
    didMerge();
}

// ---- scrolling home

void NPUIPlaylist::startUpdateTimer() {
    // A pending timer is left alone, so repeated wakeups do not keep pushing the next scroll back.
    if (!updateTimer_.isPending()) updateTimer_.schedule(kScrollHomeInterval);
}

void NPUIPlaylist::suspend() { updateTimer_.cancel(); }

void NPUIPlaylist::scrollHomeAnimated(bool animated, bool enforce) {
    // After a scroll at second 100, unforced calls do nothing until second 115. Enforced calls
    // skip this hold.
    if (!enforce && lastScroll_ && Clock::shared().now() - *lastScroll_ < kScrollHold) return;
    if (!tableView_) return;
    IndexPath path = pathOf(currentTrack_);
    // The path is checked against the table's own counts, because the table may not yet have taken
    // in the latest rows and the current track may lie beyond them.
    if (currentTrack_ < 0 || path[0] >= tableView_->numberOfSections() ||
        path[1] >= tableView_->numberOfRowsInSection(path[0]))
        return;
    tableView_->scrollToRowAtIndexPath(path, TableViewScrollPosition::Middle, animated);
}

void NPUIPlaylist::scrollViewDidScroll(ScrollView&) { lastScroll_ = Clock::shared().now(); }

// ---- the table

int NPUIPlaylist::numberOfSectionsInTableView(TableView&) {
    // Rows being deleted still count, so the number of sections holds steady during the delete. 60
    // rows give 3 sections; 50 also give 3, the last one empty, and an empty playlist gives 1.
    return (heldCount() + beingDeletedTotal_) / kRowsPerSection + 1;
}

// During a delete each section shrinks by its own lost rows and none move up from the next. If 3
// of 60 rows go from section 0, the counts are 22, 25 and 10; once beingDeleted_ is cleared, the
// 57 rows regroup as 25, 25 and 7.
int NPUIPlaylist::sectionRowCount(int section) const {
    int rows = heldCount() + beingDeletedTotal_;
    int count = section < rows / kRowsPerSection ? kRowsPerSection : rows % kRowsPerSection;
    auto deleted = beingDeleted_.find(section);
    return count - (deleted == beingDeleted_.end() ? 0 : deleted->second);
}

int NPUIPlaylist::numberOfRowsInSection(TableView&, int section) { return sectionRowCount(section); }

std::string NPUIPlaylist::titleForHeaderInSection(TableView&, int section) {
    if (heldCount() < kIndexedFrom || section == 0) return {};
    return std::to_string(section * kRowsPerSection);
}

std::vector<std::string> NPUIPlaylist::sectionIndexTitlesForTableView(TableView&) {
    std::vector<std::string> titles;
    // One title stands for each started group of 25 rows, with a number at each hundred. 120 rows
    // give "0", three dots and "1".
    for (int first = 0; first < heldCount(); first += kRowsPerSection)
        titles.push_back(first % 100 == 0 ? std::to_string(first / 100) : " .");
    return titles;
}

std::shared_ptr<TableViewCell> NPUIPlaylist::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(kPlaylistCellIdentifier);
    if (!cell) cell = tableviewCellWithReuseIdentifier(kPlaylistCellIdentifier);
    // A reused cell still shows its earlier row, so it is filled anew like a fresh one.
    configureCell(*cell, path);
    return cell;
}

std::string NPUIPlaylist::durationText(const Value& track) const {
    std::string text = HVTimeFormatter::playTimeString(std::max(0, intForKey(track, "duration")));
    return heldCount() < kIndexedFrom ? text : text + "   ";
}

std::string NPUIPlaylist::rowLabel(int index, const Value& track, const std::string& duration) const {
    std::string nowPlaying = index == currentTrack_ ? StringTable::text("NOW_PLAYING", "Now Playing") : std::string();
    auto field = [&track](const char* key) { return stringForKey(track, key).string(); };
    return nowPlaying + ". " + std::to_string(index + 1) + ". " + field("title") + ". " + field("artist") + " " +
           StringTable::text("FROM", "from") + " " + field("album") + ". " + duration;
}

// Subviews are looked up by tag and type, and one that a layout leaves out is skipped. Whether the
// duration or the check mark shows depends on the table's editing mode, so cells must be filled
// again after that mode changes.
void NPUIPlaylist::configureCell(TableViewCell& cell, const IndexPath& path) {
    int index = indexOf(path);
    Value track = trackAt(index);
    bool editing = tableView_ && tableView_->isEditing();
    if (auto* content = dynamic_cast<NPSmallPlaylistCellContent*>(cell.contentView().viewWithTag(kContentTag))) {
        content->setDataset(track);
        content->setRow(index);
        content->setLastNumber(lastNumber());
        content->setCurrent(index == currentTrack_);
        content->setNeedsDisplay();
    }
    std::string duration = durationText(track);
    if (auto* label = dynamic_cast<Label*>(cell.contentView().viewWithTag(kDurationTag))) {
        label->setText(duration);
        label->setAlpha(editing ? 0 : 1);
    }
    cell.setAccessibilityHint(editing ? "Double tap to select or unselect" : "");
    bool checked = isChecked(track);
    if (auto* check = dynamic_cast<ImageView*>(cell.contentView().viewWithTag(kCheckTag))) {
        check->setAlpha(editing ? 1 : 0);
        std::shared_ptr<DrawableImage> mark = checked ? checkedImage() : unCheckedImage();
        // The images are made once and shared, so comparing pointers is enough to avoid setting
        // the same one again.
        if (check->image() != mark) check->setImage(std::move(mark));
        check->setAccessibilityTraits(checked ? TraitSelected : TraitNone);
    }
    cell.setAccessibilityTraits(checked ? TraitSelected : TraitNone);
    cell.setSelected(checked, false);
    cell.setAccessibilityLabel(rowLabel(index, track, duration));
}

void NPUIPlaylist::reconfigureVisibleCells() {
    if (!tableView_) return;
    for (TableViewCell* cell : tableView_->visibleCells())
        if (std::optional<IndexPath> path = tableView_->indexPathForCell(*cell)) configureCell(*cell, *path);
}

void NPUIPlaylist::reloadTable() {
    if (tableView_) tableView_->reloadData();
}

void NPUIPlaylist::reloadTableLater(TimeInterval delay) {
    delayed_.perform("reloadTable", delay, [this] { reloadTable(); });
}

// The server's updates that an edit causes are ignored while it is under
// way, so no load tells the views that follow the page (the screen saver's
// pages): they are told here, once the rows have settled.
void NPUIPlaylist::settleAfterEdit() {
    delayed_.perform("settleAfterEdit", kReloadAfterEdit, [this] {
        reloadTable();
        launchNotifications(kPlaylistChanged);
    });
}

void NPUIPlaylist::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    int index = indexOf(path);
    if (table.isEditing()) {
        // The table lets its selection go first: the row then shows its check.
        table.deselectRowAtIndexPath(path, false);
        // The new state is the opposite of the track's own mark; the table's selection plays no
        // part in it.
        doSetCheckStatus(!getCheckStatusForIndexPath(path), path);
        return;
    }
    table.deselectRowAtIndexPath(path, true);
    // The mark moves at once, without waiting for the player to confirm the jump.
    updateCurrentTrack(index);
    if (HVPlayer* current = player()) current->gotoTrack(index);
}

void NPUIPlaylist::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& path) {
    cell.setSelected(isChecked(trackAt(indexOf(path))), false);
}

TableViewCellEditingStyle NPUIPlaylist::editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
    return TableViewCellEditingStyle::None;
}

void NPUIPlaylist::directPlayWithIndexPath(const IndexPath& path) {
    delayed_.perform("deselect", kLongPressDeselect, [this, path] {
        if (tableView_) tableView_->deselectRowAtIndexPath(path, true);
    });
    showContextMenu(trackAt(indexOf(path)), indexOf(path));
}

// ---- moving

void NPUIPlaylist::moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to) {
    int fromIndex = indexOf(from);
    // A row leaving an earlier section makes that section one shorter, so the target index is one
    // less than its path suggests. From (0, 3) to (1, 4), the target is 29 - 1 = 28. Moves upward
    // or within a section need no correction.
    int toIndex = indexOf(to) - (to[0] > from[0] ? 1 : 0);
    if (fromIndex == toIndex) {
        // Dragging from (0, 24) to (1, 0) gives index 24 both times. The order is unchanged, but
        // the table now shows sections of 24 and 26 rows, so it is reloaded.
        if (from[0] != to[0]) reloadTableLater(0);
        return;
    }
    HVPlayer* current = player();
    if (current) {
        // The inhibit is raised before the request goes out, and pendingEdits_ records that one
        // answer has to lower it.
        current->addInhibit(false);
        ++pendingEdits_;
        current->moveTrack(fromIndex, toIndex, this, HV_SELECTOR(this, NPUIPlaylist, cleanupChange),
                           HV_SELECTOR(this, NPUIPlaylist, errorCleanup));
    }
    // The server can move tracks this page has not loaded, so the local rows move only when both
    // ends are held.
    if (fromIndex < heldCount() && toIndex < heldCount()) {
        Value track = theList_.objectAtIndex(size_t(fromIndex));
        theList_.removeObjectAtIndex(size_t(fromIndex));
        theList_.insertObject(track, size_t(toIndex));
    }
    if (currentTrack_ == fromIndex) {
        updateCurrentTrack(toIndex);
    } else if (fromIndex < currentTrack_ && currentTrack_ <= toIndex) {
        // The same track keeps playing at a shifted index, so no track change is posted. With
        // track 5 current, a move from 2 to 8 makes it 4, and a move from 8 to 2 makes it 6.
        --currentTrack_;
    } else if (toIndex <= currentTrack_ && currentTrack_ < fromIndex) {
        ++currentTrack_;
    }
    settleAfterEdit();
}

// ---- editing

void NPUIPlaylist::setEditing(bool editing, bool animated) {
    ViewController::setEditing(editing, animated);
    // Asking for the mode the table is already in ends here, so viewWillDisappear can ask for
    // editing to end without checking first.
    if (!tableView_ || editing == tableView_->isEditing()) return;
    if (editing) {
        // Each editing session starts with no held track checked, so marks left from an earlier
        // one cannot be deleted by mistake.
        setCheckMarks(false);
        // No row count exceeds this threshold, which keeps the section index away while editing;
        // finalizeEditingTransition restores the usual one.
        tableView_->setSectionIndexMinimumDisplayRowCount(INT_MAX);
        reloadTable();
    }
    delayed_.perform("finalizeEditingTransition", 0, [this, editing] { finalizeEditingTransition(editing); });
}

void NPUIPlaylist::finalizeEditingTransition(bool editing) {
    // The mode changes before the cells are filled, because configureCell asks the table whether
    // it is editing.
    if (tableView_) tableView_->setEditing(editing, true);
    reconfigureVisibleCells();
    if (!editing) {
        if (tableView_) tableView_->setSectionIndexMinimumDisplayRowCount(kIndexedFrom);
        reloadTableLater(kReloadAfterEditing);
    }
}

bool NPUIPlaylist::answersToggleEdit() const { return !BVSPartyMode::blockPlaylist(); }

void NPUIPlaylist::doToggleEdit() { setEditing(!(tableView_ && tableView_->isEditing()), true); }

std::optional<std::string> NPUIPlaylist::getEditLabel() const {
    if (tableView_ && tableView_->isEditing()) return StringTable::text("DONE_EDITING", "Done Editing");
    return StringTable::text("EDIT_PLAYLIST", "Edit Playlist");
}

void NPUIPlaylist::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Enforced, so a recent scroll does not keep the current track out of view when the page
    // appears.
    scrollHomeAnimated(false, true);
}

void NPUIPlaylist::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    setEditing(false, true);
}

// ---- check marks

void NPUIPlaylist::doSetGlobalCheckStatus(bool checked) {
    setCheckMarks(checked);
    reloadTableLater(0);
}

void NPUIPlaylist::doSetCheckStatus(bool checked, const IndexPath& path) {
    Value track = trackAt(indexOf(path));
    // A path past the held rows has no track to mark.
    if (!track) return;
    setCheckMark(track, checked);
    if (!tableView_) return;
    if (TableViewCell* cell = tableView_->cellForRowAtIndexPath(path)) configureCell(*cell, path);
}

void NPUIPlaylist::setCheckMarks(bool checked) {
    for (const Value& track : theList_.items())
        if (track.isDictionary()) setCheckMark(track, checked);
}

bool NPUIPlaylist::getCheckStatusForIndexPath(const IndexPath& path) const { return isChecked(trackAt(indexOf(path))); }

bool NPUIPlaylist::allChecked() const {
    // Tracks never loaded were never seen, so never checked.
    if (heldCount() != numTracks_) return false;
    // An empty playlist with a count of 0 also answers true, since no track fails the test.
    return std::all_of(theList_.items().begin(), theList_.items().end(), isChecked);
}

// ---- deleting

void NPUIPlaylist::doTrashItems() {
    // With every track checked, one clear command replaces the separate deletes and their
    // inhibits.
    if (allChecked()) return doTrashList();
    std::vector<int> indexes;
    // The indexes are gathered in ascending order, which deleteChecked relies on when it removes
    // them from the back.
    for (int index = 0; index < heldCount(); ++index)
        if (isChecked(theList_.objectAtIndex(size_t(index)))) indexes.push_back(index);
    if (!indexes.empty()) deleteChecked(indexes);
}

void NPUIPlaylist::deleteChecked(const std::vector<int>& indexes) {
    beingDeleted_.clear();
    std::vector<IndexPath> paths;
    int atOrBeforeCurrent = 0;
    for (int index : indexes) {
        // Paths and section counts are taken from the layout before the delete, which is the one
        // the table still shows.
        paths.push_back(pathOf(index));
        ++beingDeleted_[index / kRowsPerSection];
        if (index <= currentTrack_) ++atOrBeforeCurrent;
    }
    int count = int(indexes.size());
    beingDeletedTotal_ = count;
    if (HVPlayer* current = player()) {
        // Each delete of the request is answered, and each answer lowers
        // the inhibit once.
        for (int i = 0; i < count; ++i) current->addInhibit(true);
        // One pending edit is counted for each inhibit raised, so the answers bring both back down
        // together.
        pendingEdits_ += count;
        current->deleteTracks(indexes, this, HV_SELECTOR(this, NPUIPlaylist, cleanupChange),
                              HV_SELECTOR(this, NPUIPlaylist, errorCleanup));
    }
    // Removing from the back keeps the remaining indexes valid: for 2 and 5, row 5 goes first and
    // row 2 has not moved. The rows must be gone before the table update, so that the section
    // counts match the deleted paths.
    for (auto index = indexes.rbegin(); index != indexes.rend(); ++index) theList_.removeObjectAtIndex(size_t(*index));
    if (tableView_) {
        tableView_->beginUpdates();
        tableView_->deleteRowsAtIndexPaths(paths, TableViewRowAnimation::Fade);
        tableView_->endUpdates();
    }
    numTracks_ = std::max(0, numTracks_ - count);
    // Each deleted row at or before the current track moves it up by one. With track 10 current
    // and 2, 5 and 12 deleted, it becomes 8.
    currentTrack_ = std::max(0, currentTrack_ - atOrBeforeCurrent);
    // The counts stay until the next turn, since the table may ask for its sections while this
    // update is carried out. settleAfterEdit reloads it later with full groups of 25.
    delayed_.perform("endDeleteBatch", 0, [this] {
        beingDeleted_.clear();
        beingDeletedTotal_ = 0;
    });
    settleAfterEdit();
}

// The answer to a move or delete does not close the edit yet. A status update is requested first,
// and the inhibit stays up until that is answered or fails.
void NPUIPlaylist::cleanupChange(const Value&, HVPlayer* replying) {
    HVPlayer* current = replying ? replying : player();
    if (current)
        current->singleUpdate(this, HV_SELECTOR(this, NPUIPlaylist, finishCleanup),
                              HV_SELECTOR(this, NPUIPlaylist, errorCleanup));
}

void NPUIPlaylist::finishCleanup(const Value& reply, HVPlayer* replying) {
    Value data = reply.isDictionary() ? reply.objectForKey("data") : Value();
    if (!data.isDictionary()) return errorCleanup({}, nullptr);
    // Taking over the timestamp that the edit produced keeps checkPlaylistWithTimestamp from
    // seeing the page's own change as a new one and loading everything again.
    timestamp_ = double(numericalForKey(data, "playlist_timestamp").longLongValue());
    endOfEdit(replying);
}

void NPUIPlaylist::errorCleanup(const std::string&, HVJSONRPCRequest*) {
    // A failed edit must lower its inhibit too, or later playlist reports would go on being
    // ignored.
    endOfEdit(nullptr);
    reloadTable();
}

void NPUIPlaylist::endOfEdit(HVPlayer* replying) {
    // The count is 0 when a reload has already reset the inhibit, so a late answer must not lower
    // it again.
    if (pendingEdits_ == 0) return;
    --pendingEdits_;
    if (HVPlayer* current = replying ? replying : player()) current->resetInhibit();
}

// ---- clearing

void NPUIPlaylist::showClearConfirmation(View& inView) {
    std::string title = StringTable::text("CLEAR_PLAYLIST", "Clear Playlist") + "?";
    confirmation_ = std::make_shared<ActionSheet>(title, StringTable::text("CANCEL", "CANCEL"),
                                                  StringTable::text("CLEAR", "CLEAR"), std::vector<std::string>{});
    confirmation_->setClickedHandler(this, [this](ActionSheet& sheet, int index) {
        actionSheetClickedButtonAtIndex(sheet, index);
    });
    confirmation_->showInView(inView, true);
}

void NPUIPlaylist::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    // Only the clear button acts; any other choice leaves the playlist as it is.
    if (index == sheet.destructiveButtonIndex()) doTrashList();
}

void NPUIPlaylist::doTrashList() {
    // No answer is awaited and no inhibit is raised: the local rows are emptied at once and the
    // listeners told.
    if (HVPlayer* current = player()) current->clearPlaylist(nullptr, nullptr, nullptr);
    numTracks_ = 0;
    theList_.removeAllObjects();
    launchNotifications(kPlaylistChanged);
    reloadTable();
}

// ---- the view

std::shared_ptr<BVTableView> NPUIPlaylist::makeTable(double rowHeight) {
    auto table = std::make_shared<BVTableView>();
    // shared_from_this needs a page already owned by a shared pointer, so this cannot be called
    // from a constructor.
    auto self = std::static_pointer_cast<NPUIPlaylist>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    table->setBaseDelegate(std::static_pointer_cast<BVBaseDelegate>(self));
    table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    table->setBackgroundColor(HovraColors::deepBlue(0.6));
    table->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorColor(Color::rgb255(29, 74, 128));
    table->setRowHeight(rowHeight);
    // Editing relies on taps reaching didSelectRowAtIndexPath, where they toggle the check marks.
    table->setAllowsSelectionDuringEditing(true);
    table->setSectionIndexMinimumDisplayRowCount(kIndexedFrom);
    tableView_ = table;
    return table;
}

// Each call returns the same object, which the pointer comparison in configureCell depends on.
std::shared_ptr<DrawableImage> NPUIPlaylist::checkedImage() {
    static std::shared_ptr<DrawableImage> image = DrawableImage::imageNamed("redChecked.png");
    return image;
}

std::shared_ptr<DrawableImage> NPUIPlaylist::unCheckedImage() {
    static std::shared_ptr<DrawableImage> image = DrawableImage::imageNamed("unchecked.png");
    return image;
}

}  // namespace hv
