#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/tablescreen/BVBase.h"

namespace hv {

class DrawableImage;
class Image;
class Label;

// A list of tracks (title, artist, duration) with the play-mode control
// Play / Add to End / Play next. A tap plays the list from the track (Play
// on a player that plays the other tracks of a list) or sends the one track
// with the chosen mode; a long press opens the track's information menu.
// Above a criterion's tracks a special row plays or adds them all, showing
// the album's cover when the criterion names one. Main thread only.
class BVTracks : public BVBase {
public:
    // One album in track order; tracks grouped by album; the server's order.
    static constexpr int kAlbumSort = 64;
    static constexpr int kGroupedByAlbumSort = 128;
    static constexpr int kServerOrderSort = 0x200000;
    static constexpr int kListCapacity = 50;
    static constexpr int kTitleTag = -1;
    static constexpr int kArtistTag = -2;
    static constexpr int kDurationTag = -4;
    static constexpr int kArtworkTag = -5;
    static constexpr int kAlbumTag = -6;
    static constexpr int kShuffleMarkTag = -10;

    BVTracks(const std::string& title, const Value& criterion, int sortOrder);
    ~BVTracks() override;

    // The criterion's "album_id" as it came; nil without one.
    const Value& albumID() const { return albumID_; }

    // The play-mode tutorial: the application-state key that marks it seen
    // and the screen that shows it, installed by the help overlays.
    [[nodiscard]] static Registration setPlayModeHelp(ContextHelp help);
    // Forgets that the play-mode tutorial was decided this run.
    static void resetClassStateForTesting();

    // "m:ss" of a number of seconds; empty for what is not a number.
    static std::string durationText(const Value& seconds);

    double bvRowHeight() const override { return 54; }
    double bvSpecialRowHeight() const override;
    void createRightBarButton() override;
    void addPlayModes() override;
    void togglePlayMode(Control& control) override;
    // "track_id:<id>"; empty without a row or an id.
    std::string getElementForIndexPath(const IndexPath& path) override;
    // "<title> by <artist>"; nil when the row is no dictionary.
    Value itemName4IndexPath(const IndexPath& path) override;
    int numberOfRowsInSpecialSection() override { return 1; }
    std::string cellIdentifier() const override { return "TrackCell"; }
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    void configureSpecialCell(TableViewCell& cell, const IndexPath& path) override;
    int numberOfSectionsInTableView(TableView& table) override;
    std::string titleForHeaderInSection(TableView& table, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(TableView& table) override;
    int sectionForSectionIndexTitle(TableView& table, const std::string& title, int index) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;
    void contextMenu(const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool didShowSplashHelp(bool force) override;
    void showSplashHelp() override;

    // The list from the tapped track: its album's criterion at its place in
    // the album; the one track when that cannot be told.
    void ordinaryPlayWithIndexPath(const IndexPath& path);
    // The one track with the chosen mode.
    void singleItemPlayWithIndexPath(const IndexPath& path);

protected:
    using ListMaker = std::shared_ptr<HVBaseList> (*)(const Value& criterion, int sort, const void* target,
                                                      HVBaseList::ListAction action, int capacity);
    // A screen whose list the maker makes; without keepsAlbum the
    // criterion's album is not taken.
    BVTracks(const std::string& title, const Value& criterion, int sortOrder, ListMaker makeList, bool keepsAlbum);

    // The track of a content path; nil for the special row or none.
    Value trackAt(const IndexPath& path) const;
    // The row's position in the whole list; -1 for the special row or none.
    int listRowOf(const IndexPath& path) const;
    // Shuffle off, the criterion loaded from the index, then the after-play rule.
    void loadFrom(const Value& criterion, int index);
    // A label of the cell by tag, framed anew when its frame differs.
    static Label* placeLabel(TableViewCell& cell, int tag, const Rect& frame);
    // The total the server reported leaves the letter index out.
    bool withoutIndex() const;
    // An artwork image as a view shows it; none for none.
    static std::shared_ptr<DrawableImage> drawable(const std::shared_ptr<Image>& image);
    // The row's text of the key; "" when it is no text.
    static std::string textOf(const Value& track, const char* key);

private:
    void begin(const std::string& title, const Value& criterion, int sortOrder, ListMaker makeList, bool keepsAlbum);

    Value albumID_;
};

}  // namespace hv
