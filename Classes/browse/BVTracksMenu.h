#pragma once

#include <memory>
#include <string>

#include "BVMenu.h"

namespace hv {

// A server menu of an album's or a playlist's tracks that knows the item it
// was opened from (its parent item): a first row plays, adds or inserts the
// whole list by the mode control in the navigation bar (Play, Add to End,
// Play next), and a tap on a track in Play plays the list from that track.
// Main thread only.
class BVTracksMenu : public BVMenu {
public:
    static constexpr int kUnsorted = 0x200000;
    static constexpr double kModeControlWidth = 135;

    template <class Screen = BVTracksMenu>
    static std::shared_ptr<Screen> initWithTitle(const std::string& title, const Value& command,
                                                 const Value& windowFields, const Value& parentItem) {
        auto screen = std::make_shared<Screen>();
        screen->beginTracksMenu(title, command, windowFields, parentItem);
        return screen;
    }

    const Value& parentItem() const { return parentItem_; }
    void setParentItem(const Value& item) { parentItem_ = item; }

    void viewWillAppear(bool animated) override;
    void createRightBarButton() override;
    void addPlayModes() override;
    void togglePlayMode(Control& control) override;
    int numberOfRowsInSpecialSection() override;
    int numberOfSectionsInTableView(TableView& table) override;
    bool titleInTitle() const override { return false; }
    bool useTouchToPlay() const override { return true; }
    std::string findCellIdentifierForIndexPath(const IndexPath& path) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void specialItemContextMenu(const IndexPath& path) override;
    void specialItemActionForIndexPath(const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    // The action a tapped track plays with: "go", "parent", another of the
    // item's names, or nil.
    Value findPlayAction(const Value& item) const;
    // The play-mode tutorial (the track lists' overlay), decided once per
    // run for all track menus, apart from the track lists.
    bool didShowSplashHelp(bool force) override;
    void showSplashHelp() override;
    // Forgets that the track menus decided on the tutorial this run.
    static void resetClassStateForTesting();

protected:
    // The first row that plays the whole list.
    virtual bool hasSpecialRow() const { return true; }
    void beginTracksMenu(const std::string& title, const Value& command, const Value& windowFields,
                         const Value& parentItem);

private:
    bool isSpecialRow(const IndexPath& path) const { return offsetItem() && path[0] == 0; }
    void makeTracksList();
    void playFromTrack(const IndexPath& path, const Value& entry);
    // The action of the whole list for the play mode; nil without one.
    Value parentAction(const std::string& mode);

    Value parentItem_;
};

}  // namespace hv
