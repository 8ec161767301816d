#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BVTracks.h"

namespace hv {

class GestureRecognizer;
class ImageView;
class TVHeaderCell;

// The album track list of the tablet: two tables side by side that scroll
// together. The left one (162 points) shows for each album section its
// cover with the number of songs and their total time, and beside the
// tracks below it their numbers; the right one a bar with the album, artist
// and year over the tracks. A tap or long press on a cover opens the album's
// context menu in a popover beside it. No special row. Main thread only.
class BVTracksPad : public BVTracks {
public:
    static constexpr double kCoverColumnWidth = 162;
    static constexpr int kCoverTableTag = 2;
    static constexpr int kTrackTableTag = 1;
    static constexpr int kMinTrackRows = 3;
    static constexpr const char* kCoverHeader = "TrackCoverHeader";
    static constexpr const char* kContentHeader = "TrackContentHeader";
    static constexpr const char* kEmptyCell = "TrackEmptyCell";

    BVTracksPad(const std::string& title, const Value& criterion, int sortOrder);
    ~BVTracksPad() override;

    TableView* coverView() const { return coverView_.get(); }

    // "m:ss", or "h:mm:ss" from an hour, of whole seconds.
    static std::string totalTimeText(int seconds);

    double bvRowHeight() const override { return 50; }
    TableViewCellSeparatorStyle separatorStyle() const override;
    int numberOfRowsInSpecialSection() override { return 0; }
    void configureSpecialCell(TableViewCell&, const IndexPath&) override {}
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    int numberOfRowsInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void announceListNew(HVBaseList* list) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    double heightForHeaderInSection(TableView& table, int section) override;
    std::shared_ptr<View> viewForHeaderInSection(TableView& table, int section) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    void showContextMenu(const std::shared_ptr<ViewController>& menu, const std::optional<IndexPath>& path) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;
    // The album's context menu from its cover's tap or long press.
    void headerPlay(GestureRecognizer& recognizer);

private:
    void layoutViews();
    bool isCoverTable(const TableView& table) const { return &table == coverView_.get(); }
    // The tracks of a list section; none past the end.
    std::vector<Value> sectionTracks(int section) const;
    // The first track's "album_id" of a list section; nil without one.
    Value sectionAlbumId(int section) const;
    std::shared_ptr<TVHeaderCell> createCoverHeader();
    std::shared_ptr<TVHeaderCell> createContentHeader();
    void configureCoverHeader(TVHeaderCell& header, int section);
    void configureContentHeader(TVHeaderCell& header, int section, const std::string& title);
    static void createShadowForCover(ImageView& cover, const std::shared_ptr<Image>& image);

    std::shared_ptr<TableView> coverView_;
    // One table's offset is being copied to the other.
    bool copyingOffset_ = false;
};

}  // namespace hv
