#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NPUIPlaylistListener.h"
#include "NowPlayingPlaylistPage.h"
#include "Classes/tablescreen/BVBaseDelegate.h"
#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class ActionSheet;
class BVTableView;
class DrawableImage;
class HVCometdLoader;
class HVJSONRPCRequest;
class HVPlayer;
class Image;
class TableViewCell;

// The current player's whole playlist: loaded in pages of 25 tracks, laid
// out in table sections of 25 rows (headers and an index above 100 tracks),
// the playing track marked and brought back into view, a tap playing a
// track, and the edits: checked tracks deleted together, a track dragged
// to a new place, the playlist cleared. The panel tells it of the player's
// changes (NowPlayingPlaylistPage); other views follow it through its two
// notifications and read its rows. A layout's refinement gives the view,
// the cells, the clear question and the context menu (NPUIPlaylistPad).
// Shared-owned; main thread only.
class NPUIPlaylist : public ViewController,
                     public NowPlayingPlaylistPage,
                     public HVNowPlayingPage,
                     public TableViewDataSource,
                     public TableViewDelegate,
                     public BVBaseDelegate {
public:
    static constexpr int kRowsPerSection = 25;
    static constexpr int kPageSize = 25;
    // Headers and the section index show above this many rows.
    static constexpr int kIndexedFrom = 101;
    static constexpr TimeInterval kScrollHomeInterval = 21.0;
    // A scroll of the user's holds the current track out of view this long.
    static constexpr TimeInterval kScrollHold = 15.0;
    static constexpr TimeInterval kReloadAfterEdit = 0.5;
    static constexpr TimeInterval kReloadAfterEditing = 0.3;
    static constexpr TimeInterval kLongPressDeselect = 1.0;

    // The event bits of the listener registry.
    static constexpr unsigned kPlaylistChanged = 0x10000;
    static constexpr unsigned kCurrentTrackChanged = 0x20000;
    static constexpr const char* kPlaylistChangedName = "HovraPlaylistChanged";
    static constexpr const char* kCurrentTrackChangedName = "HovraPlaylistTrackChange";
    // The tags of a row's views.
    static constexpr int kDurationTag = 1;
    static constexpr int kCheckTag = 3;
    static constexpr int kContentTag = 6;
    // The key a checked track carries.
    static constexpr const char* kSelectedKey = "HVPL_selected";

    // The target hears the notifications of the bits set in events, from
    // any page, until the token goes.
    [[nodiscard]] static Registration registerPlaylistNotifier(NPUIPlaylistListener* target, unsigned events);

    NPUIPlaylist();
    ~NPUIPlaylist() override;

    // ---- page names
    std::string pageName() const override { return "Playlist"; }
    // The server's "CURRENT_PLAYLIST", else "Current Playlist".
    std::string pageTitle() const override;
    std::optional<std::string> universalPageTitle() const override { return std::nullopt; }

    // ---- what is held: element i is the track at playlist index i
    const Value& theList() const { return theList_; }
    int heldCount() const;
    double timestamp() const { return timestamp_; }
    int numTracks() const { return numTracks_; }
    // The number of the playlist's last row: the server's count, or the
    // rows held while more have arrived than it last told.
    int lastNumber() const { return std::max(numTracks_, heldCount()); }
    int currentTrack() const { return currentTrack_; }
    // The track at an index, nil past the held rows or for a non-dictionary.
    Value trackAt(int index) const;
    // Posts the notification of each bit set, the playlist's first.
    void launchNotifications(unsigned events);

    // ---- the panel's calls
    void checkPlaylistWithTimestamp(double timestamp, int tracks) override;
    void updateCurrentTrack(int index) override;
    void popCurrentTrack(const Value& track) override;
    void scrollHome() override { scrollHomeAnimated(true, false); }
    void suspend() override;
    void wakeup() override { startUpdateTimer(); }

    // ---- loading
    // Starts the paged load, unless one for the same player is under way.
    void populate();
    // The loader's query: status with the track tags.
    virtual Value cmdLoadDict() const;
    // One reply message of the loader; its "data" dictionary is merged.
    void popCometdTracks(const Value& message, HVPlayer* player);
    // A load is under way: a page on its way or due.
    bool isLoading() const { return loadUnderWay_; }
    // Merges one page (a reply's "data").
    virtual void popTracks(const Value& data);

    // ---- scrolling home
    void scrollHomeAnimated(bool animated, bool enforce);
    void startUpdateTimer();
    bool updateTimerRuns() const { return updateTimer_.isPending(); }
    // When the table last moved; nullopt until it first does.
    std::optional<TimeInterval> lastScroll() const { return lastScroll_; }
    void scrollViewDidScroll(ScrollView& scrollView) override;

    // ---- the table
    BVTableView* tableView() const { return tableView_.get(); }
    int numberOfSectionsInTableView(TableView& table) override;
    int numberOfRowsInSection(TableView& table, int section) override;
    std::string titleForHeaderInSection(TableView& table, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(TableView& table) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    // A row the table lays out shows selected when its track is checked,
    // whatever the table's own selection says.
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool canEditRowAtIndexPath(TableView&, const IndexPath&) override { return true; }
    bool canMoveRowAtIndexPath(TableView&, const IndexPath&) override { return true; }
    void moveRowAtIndexPath(TableView& table, const IndexPath& from, const IndexPath& to) override;
    // A long press: the track's context menu.
    void directPlayWithIndexPath(const IndexPath& path) override;
    // The index of a track's row, and the row of an index.
    static int indexOf(const IndexPath& path) { return path[0] * kRowsPerSection + path[1]; }
    static IndexPath pathOf(int index) { return IndexPath{index / kRowsPerSection, index % kRowsPerSection}; }
    // "m:ss", with three trailing blanks beside a shown index.
    std::string durationText(const Value& track) const;
    // "Now Playing. 1. Title. Artist from Album. 0:15" (empty first part
    // for a track that does not play).
    std::string rowLabel(int index, const Value& track, const std::string& duration) const;

    // ---- editing
    void setEditing(bool editing, bool animated) override;
    bool answersToggleEdit() const override;
    void doToggleEdit() override;
    std::optional<std::string> getEditLabel() const override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void doSelectAll() { doSetGlobalCheckStatus(true); }
    void doUnSelectAll() { doSetGlobalCheckStatus(false); }
    void doSetGlobalCheckStatus(bool checked);
    void doSetCheckStatus(bool checked, const IndexPath& path);
    bool getCheckStatusForIndexPath(const IndexPath& path) const;
    // Every track of the playlist is held and checked.
    bool allChecked() const;
    // Deletes the checked tracks (clears when every track is checked).
    virtual void doTrashItems();
    // Asks before clearing, where the layout shows the question.
    virtual void trashList() = 0;
    void doTrashList();
    virtual void doSavePlaylist() {}
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index);
    // The clear confirmation on show, for tests and scripts.
    ActionSheet* confirmationSheet() const { return confirmation_.get(); }

protected:
    // The page's table, its colours and behaviour set, the page its delegates.
    std::shared_ptr<BVTableView> makeTable(double rowHeight);
    // A new cell of the page's kind, and its filling for a row.
    virtual std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) = 0;
    virtual void configureCell(TableViewCell& cell, const IndexPath& path);
    // The table's editing mode and the edit controls follow the request.
    virtual void finalizeEditingTransition(bool editing);
    // Every visible cell filled again.
    void reconfigureVisibleCells();
    void reloadTable();
    void reloadTableLater(TimeInterval delay);
    // After a delete or a move: the table reloaded and the playlist's
    // change posted, kReloadAfterEdit later.
    void settleAfterEdit();
    // The context menu of a long-pressed track (nil past the held rows).
    virtual void showContextMenu(const Value& track, int index) = 0;
    // What a refinement does after a merged page or current track.
    virtual void didMerge() {}
    // The check-mark images, made once.
    static std::shared_ptr<DrawableImage> checkedImage();
    static std::shared_ptr<DrawableImage> unCheckedImage();
    // Shows the confirmation in a view, its destructive button clearing.
    void showClearConfirmation(View& inView);

private:
    HVPlayer* player() const;
    int sectionRowCount(int section) const;
    void setCheckMarks(bool checked);
    void ensureLoader();
    void restartLoad();
    void loadFailed(const std::string& text, HVJSONRPCRequest* request);
    void mergeRows(const Value& loop, int total);
    void moveCurrentTrackMark(int oldIndex);
    void deleteChecked(const std::vector<int>& indexes);
    void cleanupChange(const Value& reply, HVPlayer* player);
    void finishCleanup(const Value& reply, HVPlayer* player);
    void errorCleanup(const std::string& text, HVJSONRPCRequest* request);
    void endOfEdit(HVPlayer* player);

    Value theList_;
    double timestamp_ = 0;
    int numTracks_ = 0;
    int currentTrack_ = 0;
    HVPlayer* currentPlayer_ = nullptr;
    std::string loadingPlayerID_;
    bool loadUnderWay_ = false;
    std::shared_ptr<HVCometdLoader> requestor_;
    std::optional<TimeInterval> lastScroll_;
    // Rows of a delete under way, by section, until the next turn.
    std::map<int, int> beingDeleted_;
    int beingDeletedTotal_ = 0;
    // Edits whose inhibit is still raised, each lowered by its own end.
    int pendingEdits_ = 0;
    std::shared_ptr<BVTableView> tableView_;
    std::shared_ptr<ActionSheet> confirmation_;
    TimerEvent updateTimer_;
    DelayedCalls delayed_;
};

}  // namespace hv
