#pragma once

#include <memory>
#include <string>

#include "BVAlbums.h"
#include "CoverGrid.h"
#include "CoverGridTable.h"

namespace hv {

class Control;
class GestureRecognizer;

// The album screen the system shows: the albums as a list or as a grid of
// covers, switched by the control in the navigation bar ("Show in list
// view", "Show in cover view") for every album screen at once and kept under
// "albumViewCellMode". In the grid a tap on a cover opens the album, a
// press held on it opens its context menu in a popover at that cover, and
// a pinch resizes the covers. Main thread only.
class BVAlbumsPad : public BVAlbums {
public:
    static constexpr const char* kListMode = "AVCellList";
    static constexpr const char* kCoverMode = "AVCellCovers";
    static constexpr const char* kModeKey = "albumViewCellMode";
    static constexpr int kGridReadAheadWindow = 20;

    // The class-wide view mode: "AVCellList" until a screen makes its
    // control, "AVCellCovers" then, and the stored mode from then on.
    static const std::string& viewMode();
    static AlbumReadAhead& gridReadAhead();
    static CoverGrid& coverGrid();

    BVAlbumsPad();

    // Back to the first start's state.
    static void resetClassStateForTesting();

    bool isCoverMode() const { return viewMode() == kCoverMode; }
    int itemsPerRow();
    void changeViewMode(Control& control);

    std::string cellIdentifier() const override { return viewMode(); }
    void createRightBarButton() override;
    int numberOfRowsInSection(TableView& table, int section) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;
    Rect contextMenuAnchor(const std::optional<IndexPath>& path) override;
    // A row held in the table: in the grid only the special row's menu (the
    // covers open their own).
    void directPlayWithIndexPath(const IndexPath& path) override;
    void contextMenuForContentRow(const IndexPath& path) override { BVAlbums::directPlayWithIndexPath(path); }
    void viewWillAppear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;

protected:
    bool releasesMasterOnServerChange() const override;
    // The albums of the table section (the special section's own rows).
    int numberOfItemsInSection(int section);

private:
    static void setViewMode(const std::string& mode);
    std::optional<IndexPath> firstAlbumInView();

    CoverGridTable grid_;
};

}  // namespace hv
