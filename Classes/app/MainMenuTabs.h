#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/TabBarControllerDelegate.h"

namespace hv {

class HVBranntButton;
class Image;
class NavigationController;
class TabContainer;
class ViewController;

// The home menu as tabs: one tab per entry under "myMusic" and "home" of the
// main-menu tree, in weight order with the user's stored order in front,
// each a navigation controller with the entry's icon. The tabs and the own
// entries' screens are kept across rebuilds, so a rebuild after a menu
// change keeps what the user opened; a tab whose entry left the tree goes.
// It is the tab side's delegate: it keeps the chosen tab ("openTab") and
// the user's order ("tabOrder"), and styles the More list of a tab side
// that has one. Main thread only.
class MainMenuTabs : public TabBarControllerDelegate {
public:
    static constexpr int kTabTag = 1;
    static constexpr int kNowPlayingButtonTag = 33430;
    // The user's order names this many tabs at most.
    static constexpr size_t kStoredOrder = 4;

    // nowPlaying gives the now-playing screen (nullptr for none); a side
    // whose now-playing panel is always visible does not push it.
    MainMenuTabs(TabContainer& tabs, std::function<std::shared_ptr<ViewController>()> nowPlaying,
                 bool pushesNowPlaying);
    ~MainMenuTabs() override;
    MainMenuTabs(const MainMenuTabs&) = delete;
    MainMenuTabs& operator=(const MainMenuTabs&) = delete;

    // Builds the tabs from the tree and, with a tab to open ("" for none:
    // the selection, or a screen outside the tabs, stays as it is), selects
    // it (a stored "openTab" wins).
    void makeMainMenu(const std::string& openTab);
    // The first build of a start: the tab it opens also stands in for a
    // stored one until the user chooses a tab, so the menu arriving from
    // the server later still opens it.
    void makeStartMenu(const std::string& openTab);
    // The tab of an entry; nullptr when it makes none.
    std::shared_ptr<NavigationController> makeMainMenuEntryFromNode(const Value& item);
    // The entry's screen; nullptr with the reason in problem.
    std::shared_ptr<ViewController> screenForEntry(const Value& item, std::string& problem);
    std::shared_ptr<Image> findMainMenuIcon(const Value& item);
    // Nodes that changed, nil after a full reset of the tree. The tabs
    // made anew keep the one chosen or the screen outside them, unless its
    // entry went away.
    void announceMenuChanged(const Value& nodes);
    void storeTabState();
    // The tab of the menu id when it is one; nullptr otherwise.
    std::shared_ptr<NavigationController> tabFor(const std::string& menuId) const;
    // Selects the entry's tab, or shows an entry that is no tab alone in the
    // content area, where it stays while the tabs are made anew. The
    // problem when there is no such entry, else "".
    std::string openEntry(const std::string& menuId);
    // Negative when a comes before b in the tab order, positive after, 0 for either.
    static int compareMainMenuItems(const Value& a, const Value& b);

    bool tabBarControllerShouldSelectViewController(ViewController& tabSide, ViewController& selected) override;
    void tabBarControllerDidSelectViewController(ViewController& tabSide, ViewController& selected) override;
    void tabBarControllerDidEndCustomizing(ViewController& tabSide,
                                           const std::vector<std::shared_ptr<ViewController>>& controllers,
                                           bool changed) override;
    // The More navigation controller's delegate call.
    void moreWillShowViewController(NavigationController& more, ViewController& shown);

    void showNowPlaying();
    void showNowPlayingOnController(NavigationController& navigation, bool animated);
    HVBranntButton* brannt4more() const { return brannt4more_.get(); }
    // What the now-playing button's action watches: it does nothing once the tabs are gone.
    std::weak_ptr<const void> watchedLife() const { return life_; }

private:
    Value sortedItems() const;
    std::string tabToOpen(const std::string& openTab) const;
    // Whether a stored or a start's tab opens until the user chooses one.
    bool opensAStartTab() const;
    void closeOutsideEntryThatWentAway();
    std::shared_ptr<ViewController> nowPlayingScreen() const;
    // The id whose tab is the selected one; "" for none.
    std::string currentTabId() const;
    std::shared_ptr<NavigationController> tabForItem(const Value& item);
    void renewIcon(NavigationController& tab, const std::string& menuId, const Value& item);
    void setCustomizableTabs(const std::vector<std::shared_ptr<ViewController>>& controllers,
                             const std::vector<std::string>& ids);
    void styleMoreList();
    void selectOpenedTab(const std::vector<std::shared_ptr<ViewController>>& controllers,
                         const std::vector<std::string>& ids, size_t position, const std::string& asked);
    void takeUsersChoice();

    TabContainer& tabs_;
    std::function<std::shared_ptr<ViewController>()> nowPlaying_;
    bool pushesNowPlaying_;
    std::map<std::string, std::shared_ptr<NavigationController>> tabCache_;
    std::map<std::string, std::shared_ptr<ViewController>> ownScreens_;
    std::shared_ptr<HVBranntButton> brannt4more_;
    std::string startTab_;
    // The tab a build opened last, as the log told it.
    std::string openedTab_;
    // The entry shown outside the tabs by openEntry while its screen lives.
    struct OpenedOutside {
        std::string menuId;
        std::weak_ptr<ViewController> screen;
    };
    OpenedOutside openedOutside_;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

}  // namespace hv
