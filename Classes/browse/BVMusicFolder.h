#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/tablescreen/BVBase.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

class HVMusicFolder;

// One level of the server's music folder: subfolders open a new level,
// playlist files their tracks, tracks play. A level with playable tracks
// (and no subfolders, unless the server plays from a track of a folder) has
// a first row that plays or adds the whole level by the mode control, and
// a tap on a track in Play plays the level from it on a player that plays
// the other tracks of a list. Main thread only.
class BVMusicFolder : public BVBase {
public:
    static constexpr int kFileNameSort = 0x8000;
    static constexpr int kServerOrderSort = 0x200000;
    static constexpr double kSegmentWidth = 45;
    static constexpr int kArtworkTag = -5;

    // The top level (the command is not used).
    BVMusicFolder(const std::string& title, const Value& command);
    // A subfolder ({"folder_id": id}) or a folder level a menu opens.
    BVMusicFolder(const std::string& title, const Value& criterion, int sortOrder);

    // Where a shuffled whole-level play starts: a number below the level's
    // playable tracks (tests fix it; nullptr restores random()).
    using StartPicker = std::function<long()>;
    static void setShuffleStartPicker(StartPicker picker);

    void viewWillAppear(bool animated) override;
    void notifyCacheInvalidated(const Notification& notification) override;
    void announceListNew(HVBaseList* list) override;
    void createRightBarButton() override;
    void addPlayModes() override;
    void togglePlayMode(Control& control) override;
    double bvRowHeight() const override;
    double bvSpecialRowHeight() const override { return 44; }
    bool titleInTitle() const override;
    int numberOfSectionsInTableView(TableView& table) override;
    // Up to 50 rows the level's title over its first section; past that the
    // letters of a level by file name, the chunks of one in server order.
    std::string titleForHeaderInSection(TableView& table, int section) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    int numberOfRowsInSpecialSection() override { return 1; }
    std::string cellIdentifier() const override { return "FolderCell"; }
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    void configureSpecialCell(TableViewCell& cell, const IndexPath& path) override;
    std::string getElementForIndexPath(const IndexPath& path) override;
    Value itemName4IndexPath(const IndexPath& path) override;
    void specialItemActionForIndexPath(const IndexPath& path) override;
    // What plays the whole level: the criterion, else (the top level has
    // none) its tracks by id; nil without either.
    Value specialItemCriterion() const override;
    void contextMenu(const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool pushout() override;
    // A cover reaches the track rows of its album; a track's cover, its row.
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;
    void announceTrackImageLoaded(const std::shared_ptr<Image>& image, const Value& trackId,
                                  const Value& albumId) override;

    // The level from the row (or from a random track with shuffle) when the
    // player plays other tracks in Play; else the row alone or its menu.
    void playItemWithIndexPath(const IndexPath& path, bool shuffle);
    // The row alone with the chosen mode.
    void singleItemPlayWithIndexPath(const IndexPath& path);

private:
    void makeList();
    HVMusicFolder* folder() const;
    Value rowAt(const IndexPath& path) const;
    bool isSpecialRow(const IndexPath& path) const { return offsetItem() && path[0] == 0; }
    bool canPlayWhole() const;
    bool playsWholeLevel() const;
    int startIndexFor(const Value& row, bool shuffle) const;
    // The screen a folder or playlist row opens; nullptr for other rows.
    std::shared_ptr<ViewController> screenFor(const Value& row) const;
    // The track's album cover (a placeholder until its album is known); the
    // screen hears the covers from its first track row on.
    void showTrackArtwork(TableViewCell& cell, const Value& trackId);
    // The track rows in view whose track id passes the test.
    void setTrackArtwork(const std::shared_ptr<Image>& image, const std::function<bool(const Value& trackId)>& matches);

    bool isRoot_ = false;
    Registration cacheRegistration_;
    bool imageLoader_ = false;
    Registration artwork_;
};

}  // namespace hv
