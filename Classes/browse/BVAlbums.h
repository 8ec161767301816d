#pragma once

#include <memory>
#include <string>

#include "AlbumReadAhead.h"
#include "BVCellScreen.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

// The albums of the library, one per row (cover, album, artist, year):
// the shared album master at the root, the albums matching a criterion
// (below an "All Songs" row), or every album in artist, year, album order.
// A tap opens the album's tracks, "All Songs" the criterion's; a list of
// one album opens its tracks at once. Drawing a row asks for the covers
// of the next 15 albums in the scrolling direction. The track screens are
// made by class name ("BVTracksPad"): without one registered a tap opens
// nothing. Main thread only.
class BVAlbums : public BVCellScreen {
public:
    static constexpr double kMasterDelay = 17.0;
    static constexpr int kAlbumTracksSort = 64;
    static constexpr int kCriterionTracksSort = 128;
    static constexpr int kReadAheadWindow = 15;

    // The root screen (the command is not used); its title the given one,
    // else "Albums".
    template <class Screen>
    static std::shared_ptr<Screen> initWithRootTitle(const std::string& title, const Value&) {
        auto screen = std::make_shared<Screen>();
        screen->beginRoot(title);
        return screen;
    }
    // The albums of a criterion. Cleaned, the screen's own criterion keeps
    // only the criterion keys while its list's query keeps them all.
    template <class Screen>
    static std::shared_ptr<Screen> initWithTitle(const std::string& title, const Value& criterion, int sortOrder,
                                                 bool clean = false) {
        auto screen = std::make_shared<Screen>();
        screen->beginCriterion(title, criterion, sortOrder, clean);
        return screen;
    }
    // Every album in artist, year, album order (the sort order is not used).
    template <class Screen>
    static std::shared_ptr<Screen> initSortedWithTitle(const std::string& title, int) {
        auto screen = std::make_shared<Screen>();
        screen->beginSorted(title);
        return screen;
    }

    BVAlbums();
    ~BVAlbums() override;

    // The entries of the criterion whose keys are "genre_id", "artist_id",
    // "track_id", "year" or "compilation"; nil when none is left or it is
    // no dictionary.
    static Value cleanCriterion(const Value& criterion);
    // The list rows' read-ahead, shared by every album screen.
    static AlbumReadAhead& listReadAhead();

    // ---- the template's hooks
    double bvRowHeight() const override { return 76; }
    double bvSpecialRowHeight() const override { return 51; }
    int numberOfRowsInSpecialSection() override { return 1; }
    std::string cellIdentifier() const override { return "AVCellList"; }
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    bool hasRowHeights(TableView&) override { return true; }
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    // "album_id:<id>"; empty without a row or an id.
    std::string getElementForIndexPath(const IndexPath& path) override;
    std::string getAlbumElementForIndexPath(const IndexPath& path) override;
    // "<album> by <artist>"; nil for no row.
    Value itemName4IndexPath(const IndexPath& path) override;
    bool pushout() override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;
    void viewWillAppear(bool animated) override;
    void notifyServerChange(const Notification& notification) override;

    bool isRootScreen() const { return kind_ == Kind::Root; }

protected:
    void beginRoot(const std::string& title);
    void beginCriterion(const std::string& title, const Value& criterion, int sortOrder, bool clean);
    void beginSorted(const std::string& title);
    // The album row of a content path; nil for the special row or none.
    Value albumAt(const IndexPath& path) const;
    std::shared_ptr<MenuCellScreen> cellScreen();
    // Asks for the covers the read-ahead names after the row was drawn.
    static void readAhead(AlbumReadAhead& readAhead, HVBaseList& list, int row);
    // The list-mode drawing of a content row.
    void configureListCell(TableViewCell& cell, const IndexPath& path);
    // Only screens of exactly the class release the album master on a
    // server change and arm its timer again.
    virtual bool releasesMasterOnServerChange() const;
    // The title, the navigation title and the back button's.
    void setTitles(const std::string& title);

private:
    enum class Kind { Root, Criterion, Sorted };

    // The screen's list when it has none: the master, or its own again.
    void takeList();
    void openTracks(const std::string& title, const Value& criterion, int sortOrder);
    // {"album_id": id} with the screen's criterion; nil without an id.
    Value albumCriterion(const Value& album) const;

    Kind kind_ = Kind::Criterion;
    // The criterion the list queries (all of it) and its sort order.
    Value query_;
    int listSort_ = 0;
    TimerEvent masterTimer_;
    Registration sortedRegistration_;
};

}  // namespace hv
