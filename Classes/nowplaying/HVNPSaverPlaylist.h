#pragma once

#include <memory>
#include <optional>
#include <string>

#include "NPUIPlaylistListener.h"
#include "Classes/library/ListListener.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class GestureRecognizer;
class NPUIPlaylist;
class TableView;

// The screen saver's playlist page: the panel's current playlist drawn
// large over the cover, the playing track in a double-height row and kept
// in the middle (a scroll of the user's holds it for kScrollHold), a track
// played by a double tap. Its rows lie in section 1 between two sections of
// spacer rows. Out of view (the saver closed, another page shown) it
// keeps no timer running. Main thread only.
class HVNPSaverPlaylist : public ViewController,
                          public TableViewDataSource,
                          public TableViewDelegate,
                          public ListListener,
                          public NPUIPlaylistListener {
public:
    static constexpr double kRowHeight = 85;
    static constexpr double kPlayingRowHeight = 160;
    static constexpr int kTracksSection = 1;
    static constexpr int kSpacerRows = 2;
    static constexpr double kDoubleTapInterval = 0.5;
    static constexpr double kScrollHold = 15;
    static constexpr double kScrollHomeInterval = 21;
    // Posted by the application shell as it goes to sleep and wakes.
    static constexpr const char* kSuspendNotification = "HovraSuspend";
    static constexpr const char* kWakeupNotification = "HovraWakeup";
    // The views of a track row, by tag.
    static constexpr int kDurationTag = 1;
    static constexpr int kArtworkTag = 5;
    static constexpr int kContentTag = 6;
    static constexpr int kStripeTag = 7;

    explicit HVNPSaverPlaylist(std::weak_ptr<NPUIPlaylist> playlistView);
    ~HVNPSaverPlaylist() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void scrollHomeAnimated(bool animated, bool enforce);
    void scrollHome() { scrollHomeAnimated(true, false); }
    void startUpdateTimer();
    void suspend() { updateTimer_.reset(); }
    // The application's waking restarts the timer of a page on screen only.
    void wakeup();
    void handleTap(GestureRecognizer& tap);
    void cancelDoubletap();

    void notifyPlaylistChange(const Notification&) override;
    void notifyCurrentTrackChanged(const Notification&) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;

    int numberOfSectionsInTableView(TableView&) override { return 3; }
    int numberOfRowsInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool hasRowHeights(TableView&) override { return true; }
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath&) override { return std::nullopt; }
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;

    std::optional<double> lastscroll() const { return lastscroll_; }
    void setLastscroll(std::optional<double> when) { lastscroll_ = when; }
    int myCurrentTrack() const { return myCurrentTrack_; }
    TableView* tableView() const { return table_.get(); }
    bool updateTimerRuns() const { return updateTimer_ != nullptr; }

private:
    int trackCount() const;
    int pageCurrentTrack() const;
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier);
    void configureCell(TableViewCell& cell, const IndexPath& path);

    std::weak_ptr<NPUIPlaylist> playlistView_;
    int myCurrentTrack_ = 0;
    std::optional<double> lastscroll_;
    std::unique_ptr<Timer> updateTimer_;
    std::optional<IndexPath> tappedHere_;
    TimerEvent cancelDoubletap_;
    std::shared_ptr<TableView> table_;
    Registration artwork_;
    Registration playlistChanges_;
    Registration suspendObservation_;
    Registration wakeupObservation_;
};

}  // namespace hv
