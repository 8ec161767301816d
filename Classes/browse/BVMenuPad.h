#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BVMenu.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "CoverGrid.h"
#include "CoverGridTable.h"

namespace hv {

// The menu screen the system makes wherever a server menu shows: the
// main-menu entries, sub-menus, the account service's set-up window. A menu
// whose items carry images shows them as a list or as a grid of covers,
// switched by the control in the navigation bar for every menu at once
// ("menuIconViewCellMode") and resized by a pinch; the items without an
// image and the controls keep rows of their own between the covers. Its
// context menus open in a popover at the row or the cover. Main thread
// only.
class BVMenuPad : public BVMenu {
public:
    static constexpr const char* kListMode = "SBCellImage";
    static constexpr const char* kCoverMode = "SBCellCovers";
    static constexpr const char* kModeKey = "menuIconViewCellMode";

    // The modal screen of the account service's set-up window, with its
    // custom items; nullptr when its query holds no command words.
    static std::shared_ptr<BVMenuPad> initWithSetupWindow(const HVSqueezeNetwork::SetupWindow& window);

    BVMenuPad();

    // The class-wide cell mode: "SBCellBase" (a list) until one is chosen.
    static const std::string& cellMode();
    static CoverGrid& coverGrid();
    static void resetClassStateForTesting();

    // Covers are shown: the cover mode is chosen and the menu has images.
    bool isCoverMode() const;
    int itemsPerRow();
    void changeViewMode(Control& control);

    // A table row of the grid: its first item (in the section) and how
    // many covers it holds (0 for an item's own row).
    struct GridRow {
        int first = 0;
        int covers = 0;
    };
    // The rows of a section in cover mode: every run of cover items fills
    // rows of its own, and every other item takes a row.
    std::vector<GridRow> gridRows(int section);
    // The table path's first item as a content path (item, section), with
    // the covers of its row; nullopt for a section the list lacks.
    std::optional<std::pair<IndexPath, int>> contentIndexPathForIndexPath(const IndexPath& tablePath);
    // The table row holding the item and its place in that row.
    std::pair<int, int> cellIndexForContentIndexPath(const IndexPath& contentPath);

    std::string cellIdentifier() const override { return cellMode(); }
    TableViewCellSeparatorStyle separatorStyle() const override { return TableViewCellSeparatorStyle::None; }
    void viewWillAppear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;
    int numberOfRowsInSection(TableView& table, int section) override;
    std::string findCellIdentifierForIndexPath(const IndexPath& path) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;
    void announceTrackImageLoaded(const std::shared_ptr<Image>& image, const Value& trackId,
                                  const Value& albumId) override;
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void announceListNew(HVBaseList* list) override;
    // A row held in the table: its first item's menu.
    void directPlayWithIndexPath(const IndexPath& path) override;
    // A cover held: its item's menu.
    void contextMenuForContentRow(const IndexPath& path) override { BVMenu::directPlayWithIndexPath(path); }
    Rect contextMenuAnchor(const std::optional<IndexPath>& path) override;

private:
    std::string cellIdentifierForItem(const Value& item);
    static void setCellMode(const std::string& mode);
    void createViewModeControl();
    // The content path of a table path (itself outside cover mode).
    IndexPath contentPath(const IndexPath& tablePath);

    CoverGridTable grid_;
};

}  // namespace hv
