#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BVCellScreen.h"
#include "Classes/library/HVMenu.h"
#include "Classes/links/LinkCheckAnswer.h"
#include "Classes/tablescreen/BVTableView.h"

namespace hv {

class HVSplashImage;
class Image;
class MPRootIpad;
class SBCellBase;

// One level of a menu the server defines: the rows of an HVMenu (MenuItem
// dictionaries), each drawn by the cell class its keys call for. Selecting a
// row resolves its action among the item's and the menu's default actions,
// fills in typed input and choices, and opens the next level, sends the
// command to the current player, or opens the row's context menu; after a
// sent command the follow-up window the menu names runs when the reply
// comes. Kinds: a command menu (loads its command), a slideshow menu, a data
// menu (rows already received), a root menu (the first screen of a
// main-menu entry; with no command the nodes "myMusic" and "home") and a
// node menu (the main-menu tree's children of its nodes). Main thread only.
class BVMenu : public BVCellScreen {
public:
    static constexpr int kCommandSort = 0x20000;
    static constexpr int kRootSort = 0x200000;
    static constexpr int kNodeSort = 0x80000;
    static constexpr int kCapacity = 100;
    static constexpr double kRowHeight = 50;
    static constexpr double kTallRowHeight = 75;

    // ---- making (the caller owns the screen; each made in its final class)
    template <class Screen = BVMenu>
    static std::shared_ptr<Screen> initWithTitle(const std::string& title, const Value& command,
                                                 const Value& windowFields, const Value& menuId, int sortOrder) {
        auto screen = std::make_shared<Screen>();
        screen->beginCommandMenu(title, command, windowFields, menuId, sortOrder, false);
        return screen;
    }
    template <class Screen = BVMenu>
    static std::shared_ptr<Screen> initSlideshowWithTitle(const std::string& title, const Value& command,
                                                          const Value& windowFields, const Value& menuId,
                                                          int sortOrder) {
        auto screen = std::make_shared<Screen>();
        screen->beginCommandMenu(title, command, windowFields, menuId, sortOrder, true);
        return screen;
    }
    // nullptr when the data holds no "item_loop" array.
    template <class Screen = BVMenu>
    static std::shared_ptr<Screen> initWithData(const std::string& title, const Value& data, int sortOrder) {
        if (!data.objectForKey("item_loop").isArray()) return nullptr;
        auto screen = std::make_shared<Screen>();
        screen->beginDataMenu(title, data, sortOrder);
        return screen;
    }
    template <class Screen = BVMenu>
    static std::shared_ptr<Screen> initWithRootTitle(const std::string& title, const Value& command,
                                                     const Value& windowFields, const Value& menuId, int sortOrder) {
        auto screen = std::make_shared<Screen>();
        screen->beginRootMenu(title, command, windowFields, menuId, sortOrder);
        return screen;
    }
    template <class Screen = BVMenu>
    static std::shared_ptr<Screen> initWithRootTitle(const std::string& title, const Value& command) {
        return initWithRootTitle<Screen>(title, command, Value(), Value(), kRootSort);
    }
    // The nodes: an array of ids, or one id.
    template <class Screen = BVMenu>
    static std::shared_ptr<Screen> initWithNodeTitle(const std::string& title, const Value& nodes,
                                                     const Value& windowFields) {
        auto screen = std::make_shared<Screen>();
        screen->beginNodeMenu(title, nodes, windowFields);
        return screen;
    }

    BVMenu();
    ~BVMenu() override;

    // ---- fields
    const Value& cmd() const { return cmd_; }
    void setCmd(const Value& command) { cmd_ = command; }
    const Value& windowFields() const { return windowFields_; }
    void setWindowFields(const Value& fields) { windowFields_ = fields; }
    const Value& nodes() const { return nodes_; }
    void setNodes(const Value& nodes) { nodes_ = nodes; }
    const std::string& style() const { return style_; }
    void setStyle(const std::string& style) { style_ = style; }
    const Value& menuContext() const { return menuContext_; }
    void setMenuContext(const Value& context) { menuContext_ = context; }
    const Value& parentId() const { return parentId_; }
    void setParentId(const Value& id) { parentId_ = id; }
    bool isRoot() const { return isRoot_; }
    bool imageLoader() const { return imageLoader_; }
    // Pending commands: request id -> follow-up window.
    const std::map<int, std::string>& activeCmds() const { return activeCmds_; }
    HVMenu* menuList() const { return static_cast<HVMenu*>(list()); }
    Color bvSelectionColor() const override;
    bool isSlideshow() const override { return style_ == "slideshow"; }

    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }

    // ---- what the cells ask of the screen
    int minRowsForIndex() const override;
    // A grid's cover reports its item's own path.
    void selectContentRow(const IndexPath& path) override { didSelectRowAtContentIndexPath(path); }
    // The first call registers with the album artwork; later calls do nothing.
    void setImageLoader(bool trackImages) override;
    // The link of a row's text is checked by the link checker's queue; its
    // verdict comes back to getLinkCheckResult.
    void queueLinkCheck(const std::string& link, const Value& item) override;
    // A music link becomes the row's "executeURL" and its play button the
    // row's "playIcon", and the row is drawn again; any other leaves
    // "executeURL" null, so the row is not taken for playable.
    void getLinkCheckResult(const LinkData& result);
    bool isMenu() const override { return nodes_.isArray(); }
    // Each row is looked at once as the list grows; a new or shorter list
    // is looked through again.
    bool rowsShowMenuIcons() override;

    // Rows of the system's own (a share entry, a note), merged into the list's.
    void addCustomItems(const Value& items);
    std::string getElementForIndexPath(const IndexPath& path) override;
    Value getMenuId() const override;
    // The title of a screen opened from the item.
    std::string getItemTitle(const Value& item) const;
    // The item of a row; nil outside the list.
    Value itemAt(const IndexPath& path) const;

    // ---- the template's hooks
    std::string cellIdentifier() const override { return "MenuCell"; }
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    double bvRowHeight() const override;
    bool titleInTitle() const override;
    bool didShowSplashHelp(bool force) override;
    // The cell class of a row, by its keys and the list's layout.
    virtual std::string findCellIdentifierForIndexPath(const IndexPath& path);
    // The row height the cell class asks for the item.
    virtual double cellHeight(const std::string& cellClass, const Value& item);

    void announceListNew(HVBaseList* list) override;
    void viewWillAppear(bool animated) override;
    // The list is loaded again: at once while the screen is in view, else
    // when it next shows.
    void reloadWhenShown();
    // A level is loaded again once the current server's library scan is
    // done: what it showed may have said the server was scanning.
    void notifyServerRescanDone(const Notification& notification) override;
    int numberOfSectionsInTableView(TableView& table) override;
    std::string titleForHeaderInSection(TableView& table, int section) override;
    bool menuHasSectionForKey(const std::string& key);
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    bool hasRowHeights(TableView&) override { return true; }
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;

    // ---- artwork arriving for the visible rows
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;
    void announceTrackImageLoaded(const std::shared_ptr<Image>& image, const Value& trackId,
                                  const Value& albumId) override;

    // ---- row actions (BVMenu+Actions.cpp)
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtContentIndexPath(const IndexPath& path);
    void itemPlayWithIndexPath(const IndexPath& path, const std::string& name);
    // "do", "go" or nil.
    Value findDoGoAction(const Value& item) const;
    // The row's "go" plays it: the item sends it as "play" ("goAction"), or
    // its own or the level's "go" shows now playing.
    bool goActionPlays(const Value& item) const;
    // A new resolved action; nil for none.
    Value findAction(const std::string& name, const Value& item,
                     const std::optional<IndexPath>& path) const override;
    Value joinParamsFromBaseAction(const Value& baseAction, const Value& item) const;
    Value fixupInput(const Value& action, const Value& item, const std::optional<IndexPath>& path) const;
    // 0 sent, -1 not.
    int doAction(const Value& action, const Value& item, bool noNext) override;
    // 0 handled, -1 not a dictionary.
    int goAction(const Value& action, const Value& item, const std::optional<IndexPath>& path);
    bool check4ReplacementAction(const Value& action, const Value& item);
    virtual bool isPlaylist(const Value& action, const Value& item) const;
    Value playAllAction(const Value& item) const;
    virtual bool cancelItemplay(const Value& item) const;
    // The template's menu of an item type stays callable beside the row's own.
    using BVBase::createContextMenu;
    void createContextMenu(const Value& item, const std::optional<IndexPath>& path, bool enforce);
    void contextMenu(const IndexPath& path, bool enforce);
    void contextMenu(const IndexPath& path) override { contextMenu(path, false); }
    // The action word of a play mode ("load" -> "play", ...); nil for others.
    static Value jiveMode4PlayMode(const std::string& mode);
    // Whether the item's link was found playable by its queued check.
    static bool hasValidURL(const Value& item);
    // The browser (above this layer) gives its shared page the web link and
    // returns it to be shown in the main view; without it a row's web link
    // opens nothing.
    using WebPageOpener = std::function<std::shared_ptr<ViewController>(const std::string& link)>;
    [[nodiscard]] static Registration setWebPageOpener(WebPageOpener opener);

    // ---- follow-up windows and presentation (BVMenu+Windows.cpp)
    void makeNextWindowCmd(int requestId, const Value& item, const Value& action);
    void cmdCompleted(const Value& reply);
    void cmdError(const Value& reply);
    void performNextWindow(const std::string& name);
    void nextWindownowPlaying();
    void nextWindowplaylist();
    void nextWindowhome();
    void nextWindowparent();
    void nextWindowgrandparent();
    bool nextWindowplayNext();
    void nextWindowplayNextParent();
    void nextWindowrefresh();
    void nextWindowrefreshOrigin();
    void switchOnPlay(bool force) override;
    void showNowPlaying() override;
    void showInMainView(const std::shared_ptr<ViewController>& screen);
    void dismissIfInPopover();
    bool pushout() override;

protected:
    void beginCommandMenu(const std::string& title, const Value& command, const Value& windowFields,
                          const Value& menuId, int sortOrder, bool slideshow);
    void beginDataMenu(const std::string& title, const Value& data, int sortOrder);
    void beginRootMenu(const std::string& title, const Value& command, const Value& windowFields,
                       const Value& menuId, int sortOrder);
    void beginNodeMenu(const std::string& title, const Value& nodes, const Value& windowFields);
    // Title, back button and sort order, as every initialiser starts.
    void beginScreen(const std::string& title, int sortOrder);
    void setIsRoot(bool root) { isRoot_ = root; }
    void clearActiveCmds() { activeCmds_.clear(); }
    MPRootIpad* popoverWrapper() const;
    // The list-screen template's handling of new rows, skipping the menu's.
    void announceListNewAsTemplate(HVBaseList* list) { BVBase::announceListNew(list); }
    // The window that describes a row: the screen's, else the list's, else
    // the row's own; nil unless it is a dictionary.
    Value windowFieldsToConsult(const Value& item) const;

private:
    void makeList();
    // The menu-item cells in view.
    std::vector<SBCellBase*> visibleMenuCells();
    void mergeWindowFields(const HVMenu& menu);
    void decideStyle();
    Value defaultAction(const std::string& name) const;
    bool hasAction(const Value& item, const std::string& name) const;
    bool selectOwnScreen(const Value& item);
    void openInlineMenu(const Value& item);
    void openNodeMenu(const Value& item);
    void pushScreen(const std::shared_ptr<BVMenu>& screen);
    void selectWithoutAction(const Value& item, const IndexPath& path, bool playBlocked);
    // The artwork view pushed on this screen's navigation controller.
    std::shared_ptr<HVSplashImage> pushArtworkView();
    void showArtwork(const Value& action);
    bool showLibraryScreen(const std::string& className, const Value& action, const Value& item, int sort);
    bool showPluginBrowser(const std::string& command, const Value& action, const Value& item);
    // The track menu of an album or playlist item, its whole-list actions
    // resolved here, where the item's menu is known.
    std::shared_ptr<BVMenu> trackMenuFor(const std::string& title, const Value& action, const Value& window,
                                         const Value& item) const;
    void addCustomItemsFor(BVMenu& menu, const Value& item, const Value& action) const;
    ViewController* menuScreenWithId(const std::string& id) const;

    Value cmd_;
    bool isRoot_ = false;
    bool imageLoader_ = false;
    bool shownBefore_ = false;
    // Something changed the list's contents while the screen was out of view.
    bool reloadOnShow_ = false;
    Value windowFields_;
    Value menuContext_;
    std::map<int, std::string> activeCmds_;
    Value nodes_;
    std::string style_;
    Value parentId_;
    // How far the list was looked through for a row with a menu icon.
    struct MenuIconSearch {
        std::weak_ptr<HVBaseList> list;
        int searched = 0;
        bool found = false;
    };
    MenuIconSearch menuIconSearch_;
    Registration artwork_;
    Registration rescanDone_ = HVServer::registerServerNotifier(this, HVServer::EventServerRescanDone);
    std::shared_ptr<LinkCheckAnswer> linkAnswers_ = std::make_shared<LinkCheckAnswer>(
        [this](const std::shared_ptr<LinkData>& result) { getLinkCheckResult(*result); });
};

}  // namespace hv
