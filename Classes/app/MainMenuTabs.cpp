/*
 * Turns the main-menu tree into the tabs of a tab container and keeps them in step with it. A
 * build sorts the tree's entries, takes a cached navigation controller or makes a new one for
 * each, hands the list to the container and, when given a tab id, selects that tab. The tab and
 * screen caches outlive a build, so a rebuild shows the same controllers with what was opened in
 * them. Which tab opens is settled from the stored "openTab", then the start's tab, then the
 * caller's id, until a user's choice clears the first two. Menu changes and the user's reordering
 * lead back into the same build.
 */
#include "MainMenuTabs.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "Classes/browse/BVMenuPad.h"
#include "Classes/library/HVMenu.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/MainMenuIcons.h"
#include "Classes/appstate/OwnMenuEntries.h"
#include "Classes/views/HVBranntButton.h"
#include "HovraMenuItems.h"
#include "Classes/views/HovraColors.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabContainer.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewControllerRegistry.h"

namespace hv {

namespace {

const Color kBarTint = Color::rgb255(145, 181, 225);
const Color kMoreListBackground = HovraColors::paleBackground();
// The x of the button's right edge, not its left: a button 60 wide is placed at x = 35.
constexpr double kNowPlayingButtonRight = 95;
// Past this many tabs the fixed ones stay where they are.
constexpr size_t kFixedTabsFrom = 10;
// Compared with a strict "greater than", so indexes 0 to 3 stay movable even for a fixed id.
constexpr size_t kFixedTabsBeyond = 3;
// With fewer tabs than this a start opens the first one.
constexpr size_t kOpenStoredFrom = 6;

bool isFixedTab(const std::string& id) { return id == "settings" || id == "HovraHelp" || id == "extras"; }

// A weight is a number or a text that reads as one; anything else is none.
std::optional<int> weightOf(const Value& item) {
    // Only the first character after blanks and one sign has to be a digit: " -5" is a weight,
    // while "", "abc" and "- 5" are none. Telling "none" from a number matters because entries
    // without a weight sort behind those that have one.
    Value weight = item["weight"];
    if (weight.isNumber()) return weight.intValue();
    if (!weight.isString()) return std::nullopt;
    std::string_view text = weight.str();
    size_t first = text.find_first_not_of(" \t");
    if (first != std::string_view::npos && (text[first] == '-' || text[first] == '+')) ++first;
    // A blank or empty text leaves first at npos, which this size test catches before the text is
    // indexed.
    if (first >= text.size() || text[first] < '0' || text[first] > '9') return std::nullopt;
    return weight.intValue();
}

// An id that is no string is turned into text, so that it can serve as a key of the tab and screen
// maps and be compared with stored ids.
std::string idOf(const Value& item) { return item["id"].isString() ? item["id"].string() : item["id"].stringValue(); }

}  // namespace

// Only a reference to the container is kept and the destructor still uses it, so the container
// must outlive this object. nowPlaying may be an empty function; nowPlayingScreen then gives
// nullptr.
MainMenuTabs::MainMenuTabs(TabContainer& tabs, std::function<std::shared_ptr<ViewController>()> nowPlaying,
                           bool pushesNowPlaying)
    : tabs_(tabs), nowPlaying_(std::move(nowPlaying)), pushesNowPlaying_(pushesNowPlaying) {
    tabs_.setDelegate(this);
}

// The container's delegate pointer and the More list's handler both lead to this object, so both
// are cleared before it goes; a later tab change would otherwise call into a destroyed object.
MainMenuTabs::~MainMenuTabs() {
    tabs_.setDelegate(nullptr);
    if (NavigationController* more = tabs_.moreNavigationController()) more->setWillShowHandler(nullptr);
}

// Compares by node first and by weight only within the same node: a "myMusic" entry of weight 50
// comes before a "home" entry of weight 1. Entries without a node go last, and within a node those
// without a weight go last.
int MainMenuTabs::compareMainMenuItems(const Value& a, const Value& b) {
    Value nodeA = a["node"], nodeB = b["node"];
    if (!nodeA) return nodeB ? 1 : 0;
    if (!nodeB) return -1;
    if (nodeA.stringValue() != nodeB.stringValue()) return nodeA.stringValue() == "myMusic" ? -1 : 1;
    std::optional<int> weightA = weightOf(a), weightB = weightOf(b);
    if (!weightA) return weightB ? 1 : 0;
    if (!weightB) return -1;
    return *weightA < *weightB ? -1 : (*weightA > *weightB ? 1 : 0);
}

// The tree's entries in tab order, then the user's order in front.
Value MainMenuTabs::sortedItems() const {
    Value found = HVMenu::menuForNodes({"myMusic", "home"});
    std::vector<Value> items;
    // Entries without an id are dropped here, since the caches, the stored order and the selection
    // all find a tab by its id.
    for (const Value& item : found.items())
        if (item.isDictionary() && item["id"]) items.push_back(item);
    // A stable sort, so entries that compare equal keep the order the tree gave them.
    std::stable_sort(items.begin(), items.end(),
                     [](const Value& a, const Value& b) { return compareMainMenuItems(a, b) < 0; });
    Value order = AppState::get("tabOrder");
    if (!order.isArray()) return Value::arrayOf(std::move(items));
    size_t front = 0;
    // Each stored id that is found moves to the next front place and the rest keep their order.
    // With a, b, c, d and the stored order d, x, b: d moves to the front (d, a, b, c), x is
    // skipped as unknown, and b moves to index 1 (d, b, a, c). The search starts at front, so
    // places already given are not disturbed.
    for (const Value& wanted : order.items()) {
        if (!wanted.isString()) continue;
        auto found = std::find_if(items.begin() + long(front), items.end(),
                                  [&](const Value& item) { return idOf(item) == wanted.str(); });
        if (found == items.end()) continue;
        std::rotate(items.begin() + long(front), found, found + 1);
        ++front;
    }
    return Value::arrayOf(std::move(items));
}

void MainMenuTabs::makeStartMenu(const std::string& openTab) {
    // Set before the build, because tabToOpen reads it while the build runs.
    startTab_ = openTab;
    makeMainMenu(openTab);
}

// The stored tab, else the start's, stands in for one asked for until the
// user chooses a tab.
std::string MainMenuTabs::tabToOpen(const std::string& openTab) const {
    // "" means "select nothing" and is passed through, so a rebuild that should leave the
    // selection alone does not bring the stored tab back.
    if (openTab.empty()) return openTab;
    Value stored = AppState::get("openTab");
    if (stored.isString()) return stored.string();
    return startTab_.empty() ? openTab : startTab_;
}

// Turns false when takeUsersChoice clears both sources, and true again once storeTabState has
// written "openTab".
bool MainMenuTabs::opensAStartTab() const { return AppState::get("openTab").isString() || !startTab_.empty(); }

void MainMenuTabs::makeMainMenu(const std::string& openTab) {
    std::string toOpen = tabToOpen(openTab);
    Value items = sortedItems();
    // Starts as a value no tab index can reach, which selectOpenedTab takes as "not found".
    size_t position = items.count();
    std::vector<std::shared_ptr<ViewController>> controllers;
    std::vector<std::string> ids;
    for (const Value& item : items.items()) {
        std::string id = idOf(item);
        // Counts the tabs made so far, not the entries read: with a, b, c where b makes no tab, c
        // gets position 1.
        if (id == toOpen) position = controllers.size();
        std::shared_ptr<NavigationController> tab = tabForItem(item);
        if (!tab) continue;
        controllers.push_back(tab);
        ids.push_back(id);
    }
    // The container gets its tabs before one is selected; controllers and ids run in parallel, so
    // the same index names a tab in both.
    tabs_.setViewControllers(controllers);
    setCustomizableTabs(controllers, ids);
    styleMoreList();
    if (!toOpen.empty()) selectOpenedTab(controllers, ids, position, toOpen);
}

// The cached tab (its icon renewed when marked), else a new one, cached.
std::shared_ptr<NavigationController> MainMenuTabs::tabForItem(const Value& item) {
    std::string id = idOf(item);
    if (auto cached = tabCache_.find(id); cached != tabCache_.end()) {
        // A cached tab keeps its title and its stack even if the item has changed since; only the
        // icon is renewed.
        if (OwnMenuEntries::takeInvalidatedIcon(id)) renewIcon(*cached->second, id, item);
        return cached->second;
    }
    std::shared_ptr<NavigationController> tab = makeMainMenuEntryFromNode(item);
    // A failure is not cached, so the next build tries the entry again.
    if (tab) tabCache_[id] = tab;
    return tab;
}

void MainMenuTabs::renewIcon(NavigationController& tab, const std::string& menuId, const Value& item) {
    // The icon known for the id is preferred; findMainMenuIcon comes second because it may have to
    // load artwork. The old title is carried over into the new tab bar item.
    std::shared_ptr<Image> icon = MainMenuIcons::icon(Value(menuId));
    if (!icon) icon = findMainMenuIcon(item);
    tab.tabBarItem() = TabBarItem{tab.tabBarItem().title, icon, kTabTag};
}

// With many tabs, the fixed ones past the first places are not the user's to move.
void MainMenuTabs::setCustomizableTabs(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                       const std::vector<std::string>& ids) {
    std::vector<std::shared_ptr<ViewController>> customizable;
    for (size_t index = 0; index < controllers.size(); ++index) {
        // With 11 tabs, "settings" at index 7 is held back, but at index 2 it stays movable; with
        // 10 tabs or fewer nothing is held back.
        bool fixed = controllers.size() > kFixedTabsFrom && index > kFixedTabsBeyond && isFixedTab(ids[index]);
        if (!fixed) customizable.push_back(controllers[index]);
    }
    tabs_.setCustomizableViewControllers(std::move(customizable));
}

// Runs in each build, so it has to bear being repeated on a list it has already styled.
void MainMenuTabs::styleMoreList() {
    NavigationController* more = tabs_.moreNavigationController();
    if (!more) return;
    more->navigationBar().setTintColor(kBarTint);
    more->setWillShowHandler([this](NavigationController& navigation, ViewController& shown) {
        moreWillShowViewController(navigation, shown);
    });
    ViewController* list = more->viewControllers().empty() ? nullptr : more->viewControllers().front().get();
    if (!list) return;
    list->view().setBackgroundColor(kMoreListBackground);
    NavigationItem& item = list->navigationItem();
    const auto& right = item.rightBarButtonItem();
    // The tag tells that the button is already in place. Without this return a second build would
    // move the now-playing button to the left side and add another at the right.
    if (right && right->customView() && right->customView()->tag() == kNowPlayingButtonTag) return;
    // The item the list had at its right moves to the left to make room for the now-playing
    // button.
    item.setLeftBarButtonItem(right);
    auto button = HVBranntButton::createButton();
    button->addTarget(this, [this](Control&) { showNowPlaying(); }, TouchUpInside);
    Rect frame = button->frame();
    frame.origin.x = kNowPlayingButtonRight - frame.size.width;
    button->setFrame(frame);
    button->setTag(kNowPlayingButtonTag);
    item.setRightBarButtonItem(std::make_shared<BarButtonItem>(button));
    // Kept so that moreWillShowViewController can put the same button back when the list's right
    // item has been replaced.
    if (!brannt4more_) brannt4more_ = button;
}

// Few tabs open the first; more open the one asked for, when it is there.
// The log tells each tab a build opens that the one before did not, and
// why where it is not the one asked for (a start without a server's menus
// has three tabs).
void MainMenuTabs::selectOpenedTab(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                   const std::vector<std::string>& ids, size_t position, const std::string& asked) {
    std::shared_ptr<ViewController> nowPlaying = nowPlayingScreen();
    // Takes the now-playing screen's navigation controller back one step first, as
    // showNowPlayingOnController may push that screen onto the newly selected tab below.
    if (nowPlaying && nowPlaying->navigationController())
        nowPlaying->navigationController()->popViewControllerAnimated(false);
    bool few = controllers.size() < kOpenStoredFrom;
    // Five tabs open index 0 whatever was asked for; six or more open the position found.
    size_t chosen = few ? 0 : position;
    // Covers both an empty tab list and an id that was not found; the selection then stays as it
    // is.
    if (chosen >= controllers.size()) return;
    std::shared_ptr<ViewController> selected = controllers[chosen];
    // exchange stores the new id and gives back the old one, so rebuilds that open the same tab
    // again log nothing.
    if (std::exchange(openedTab_, ids[chosen]) != ids[chosen]) {
        if (ids[chosen] == asked) {
            HVLog("Main menu opens '%s'.", asked.c_str());
        } else {
            HVLog("Main menu opens '%s', the first of its %zu tabs ('%s' opens once there are %zu or more).",
                  ids[chosen].c_str(), controllers.size(), asked.c_str(), kOpenStoredFrom);
        }
    }
    tabs_.setSelectedViewController(selected);
    if (auto* navigation = dynamic_cast<NavigationController*>(selected.get()))
        showNowPlayingOnController(*navigation, false);
    if (nowPlaying) nowPlaying->viewWillAppear(false);
}

// Gives nullptr when the entry has no screen, and makeMainMenu then leaves it out; the reason in
// problem is not passed on from here.
std::shared_ptr<NavigationController> MainMenuTabs::makeMainMenuEntryFromNode(const Value& item) {
    if (!item.isDictionary()) return nullptr;
    MainMenuIcons::create();
    std::string problem;
    std::shared_ptr<ViewController> screen = screenForEntry(item, problem);
    if (!screen) return nullptr;
    std::string id = idOf(item);
    // Icons are tried in turn: the one known for the id, the one the item names or loads, and for
    // ids starting with "opml" the "music_stores" one. The tab is made even if none is found.
    std::shared_ptr<Image> icon = MainMenuIcons::icon(Value(id));
    if (!icon) icon = findMainMenuIcon(item);
    if (!icon && id.starts_with("opml")) icon = MainMenuIcons::icon(Value("music_stores"));
    auto tab = std::make_shared<NavigationController>(screen);
    tab->tabBarItem() = TabBarItem{item["text"].stringValue(), icon, kTabTag};
    tab->navigationBar().setTintColor(kBarTint);
    return tab;
}

// A node shows its children, an own entry its screen (kept for later
// builds), a server entry the menu of its "go" action.
std::shared_ptr<ViewController> MainMenuTabs::screenForEntry(const Value& item, std::string& problem) {
    // The order of the cases matters: an entry marked as a node shows its children even if it also
    // has an own type or actions.
    std::string title = item["text"].stringValue();
    std::string id = idOf(item);
    Value window = item["window"].isDictionary() ? item["window"] : Value();
    if (item["isANode"]) {
        Value nodes = item["id"];
        // Further nodes are merged into one menu, the entry's own id first: id "a" with otherNodes
        // b and c asks for a, b, c. Without them the plain id is passed, not an array.
        if (Value others = item["otherNodes"]; others.isArray()) {
            nodes = Value::array({item["id"]});
            for (const Value& other : others.items()) nodes.addObject(other);
        }
        return BVMenu::initWithNodeTitle<BVMenuPad>(title, nodes, window);
    }
    if (item["HovraItemType"].intValue() == MenuItemOwn) {
        // The same screen object is handed out again, for tabs and for openEntry alike. Entries
        // stay in ownScreens_ even when their tab is dropped from tabCache_, so an own entry that
        // returns gets its earlier screen.
        if (auto kept = ownScreens_.find(id); kept != ownScreens_.end()) return kept->second;
        std::string className = item["class"].stringValue();
        auto screen = ViewControllerRegistry::makeWithRootTitle(className, title, item["classCMD"]);
        if (!screen) {
            problem = "no screen class '" + className + "'";
            return nullptr;
        }
        ownScreens_[id] = screen;
        return screen;
    }
    if (!item["actions"].isDictionary()) {
        problem = "'" + id + "' has no actions";
        return nullptr;
    }
    return BVMenu::initWithRootTitle<BVMenuPad>(title, item["actions"]["go"], window, item["id"], BVMenu::kCommandSort);
}

// Tries the cheap sources first: an image held in the item, then a known icon by name, and only
// then the artwork. A loaded image is filed under the entry's id, where later lookups by id find
// it before coming here.
std::shared_ptr<Image> MainMenuTabs::findMainMenuIcon(const Value& item) {
    Value iconId = item["menuIconID"];
    if (auto image = iconId.objectAs<Image>()) return image;
    if (auto known = MainMenuIcons::icon(iconId)) return known;
    if (!item["menuIcon"].isString()) return nullptr;
    std::shared_ptr<Image> loaded = HVMenu::loadArtwork4Item(item);
    if (loaded) MainMenuIcons::setIcon(loaded, idOf(item));
    return loaded;
}

std::shared_ptr<ViewController> MainMenuTabs::nowPlayingScreen() const { return nowPlaying_ ? nowPlaying_() : nullptr; }

// Searches the cache by controller, since the container knows no ids. A screen opened outside the
// tabs is not in the cache and gives "", which callers take as "nothing to select or store".
std::string MainMenuTabs::currentTabId() const {
    ViewController* selected = tabs_.selectedViewController();
    if (!selected) return "";
    for (const auto& [id, tab] : tabCache_)
        if (tab.get() == selected) return id;
    return "";
}

std::string MainMenuTabs::openEntry(const std::string& menuId) {
    if (auto tab = tabFor(menuId)) {
        // Chosen as the user chooses a tab: the tabs made anew keep it.
        takeUsersChoice();
        tabs_.setSelectedViewController(tab);
        return "";
    }
    Value item = HVMenu::allMenus().objectForKey(menuId);
    if (!item.isDictionary()) return "no menu entry '" + menuId + "'";
    std::string problem;
    std::shared_ptr<ViewController> screen = screenForEntry(item, problem);
    if (!screen) return problem;
    auto opened = std::make_shared<NavigationController>(screen);
    // Not put into tabCache_, so currentTabId reports "" for it and a rebuild leaves the screen
    // showing.
    tabs_.setSelectedViewController(opened);
    // Held weakly: the record does not keep the screen alive, and an expired one tells
    // closeOutsideEntryThatWentAway that there is nothing to close.
    openedOutside_ = {menuId, opened};
    return "";
}

// Being cached is not enough: the tab must also be among those the container holds now, or
// selecting it would show a controller that is no tab.
std::shared_ptr<NavigationController> MainMenuTabs::tabFor(const std::string& menuId) const {
    auto cached = tabCache_.find(menuId);
    if (cached == tabCache_.end()) return nullptr;
    const auto& shown = tabs_.viewControllers();
    bool isTab = std::find(shown.begin(), shown.end(), cached->second) != shown.end();
    return isTab ? cached->second : nullptr;
}

void MainMenuTabs::announceMenuChanged(const Value& nodes) {
    // Read before the cache is pruned below, because the id is found through tabCache_.
    std::string current = currentTabId();
    bool fullReset = nodes.isNil();
    if (fullReset) {
        for (auto& [id, tab] : tabCache_) tab->popToRootViewControllerAnimated(false);
        if (NavigationController* more = tabs_.moreNavigationController()) more->popToRootViewControllerAnimated(false);
        // After a full reset the own entries are set up again, first those of the launch, then
        // those of the current server. This has to precede the query below, or tabs of entries not
        // yet back in the tree would be dropped from the cache.
        HovraMenuItems::initHovraMenuItems(HovraMenuItems::kLaunchMask);
        if (HVServer* server = HVServer::currentServer()) HovraMenuItems::initHovraMenuItems(server->getHovraMenuItems());
    }
    Value found = HVMenu::menuForNodes({"myMusic", "home"});
    std::set<std::string> present;
    for (const Value& item : found.items()) present.insert(idOf(item));
    // Done for any change, even one that leads to no rebuild. An entry that comes back later gets
    // a new tab without its old stack.
    std::erase_if(tabCache_, [&](const auto& entry) { return !present.contains(entry.first); });
    bool homeChanged = nodes.isArray() && (nodes.containsObject(Value("myMusic")) || nodes.containsObject(Value("home")));
    // Made anew, the tabs keep what the user sees: the tab chosen with what
    // it shows, or a screen outside them; only a start's tab still opens.
    if (fullReset || homeChanged) makeMainMenu(opensAStartTab() ? current : "");
    closeOutsideEntryThatWentAway();
}

// A screen opened outside the tabs for an entry that left the tree gives
// way to the first tab.
void MainMenuTabs::closeOutsideEntryThatWentAway() {
    // Nothing is done when the screen is already gone or its entry is still in the tree.
    auto opened = openedOutside_.screen.lock();
    if (!opened || HVMenu::allMenus()[openedOutside_.menuId]) return;
    openedOutside_ = {};
    const auto& shown = tabs_.viewControllers();
    // The first tab is selected only if that very screen is still on show; a user who has moved on
    // is not pulled away.
    if (tabs_.shownOutsideTabs() == opened.get() && !shown.empty()) tabs_.setSelectedViewController(shown.front());
}

void MainMenuTabs::storeTabState() {
    // With no tab selected, the id stored earlier is left untouched.
    std::string current = currentTabId();
    if (!current.empty()) AppState::add(current, "openTab");
}

// Does not veto a selection; it uses the moment before the switch to set the bars for the
// now-playing screen, depending on where it lies in the tab's stack.
bool MainMenuTabs::tabBarControllerShouldSelectViewController(ViewController&, ViewController& selected) {
    auto* navigation = dynamic_cast<NavigationController*>(&selected);
    std::shared_ptr<ViewController> nowPlaying = nowPlayingScreen();
    if (!navigation || !nowPlaying) return true;
    if (navigation->topViewController() == nowPlaying.get()) {
        nowPlaying->setHidesBottomBarWhenPushed(true);
        return true;
    }
    const auto& stack = navigation->viewControllers();
    // The screen lies below the top one, so the bottom bar is no longer to be hidden for it and
    // the navigation bar is brought back.
    if (std::find(stack.begin(), stack.end(), nowPlaying) != stack.end()) {
        nowPlaying->setHidesBottomBarWhenPushed(false);
        navigation->setNavigationBarHidden(false, false);
    }
    return true;
}

void MainMenuTabs::tabBarControllerDidSelectViewController(ViewController&, ViewController&) { takeUsersChoice(); }

// A tab the user chose is the one the tabs made anew show: neither the
// stored tab nor the start's, nor a screen opened outside them, comes back.
void MainMenuTabs::takeUsersChoice() {
    AppState::remove("openTab");
    startTab_.clear();
    openedOutside_ = {};
}

// The user's new order: the first tabs' ids, remembered for the next builds.
void MainMenuTabs::tabBarControllerDidEndCustomizing(ViewController&,
                                                     const std::vector<std::shared_ptr<ViewController>>& controllers,
                                                     bool changed) {
    if (!changed) return;
    Value order = Value::array();
    for (const auto& controller : controllers) {
        // The limit counts ids stored, not controllers looked at: a controller missing from the
        // cache is skipped and takes no place.
        if (order.count() == kStoredOrder) break;
        for (const auto& [id, tab] : tabCache_) {
            if (tab != controller) continue;
            order.addObject(Value(id));
            break;
        }
    }
    // Stored before the rebuild, since sortedItems reads it there; the empty id then keeps the
    // current selection.
    AppState::add(order, "tabOrder");
    makeMainMenu("");
}

void MainMenuTabs::moreWillShowViewController(NavigationController& more, ViewController& shown) {
    std::shared_ptr<ViewController> nowPlaying = nowPlayingScreen();
    if (nowPlaying.get() == &shown) more.navigationBar().setTranslucent(false);
    // What follows is meant for the list at the root of the More stack, not for screens pushed
    // above it.
    if (more.viewControllers().empty() || more.viewControllers().front().get() != &shown) return;
    NavigationItem& item = shown.navigationItem();
    const auto& right = item.rightBarButtonItem();
    bool holdsButton = right && right->customView() && right->customView()->tag() == kNowPlayingButtonTag;
    // The kept button is wrapped in a new bar item, so its action, frame and tag stay as
    // styleMoreList set them.
    if (!holdsButton && brannt4more_) item.setRightBarButtonItem(std::make_shared<BarButtonItem>(brannt4more_));
    shown.view().setBackgroundColor(kMoreListBackground);
}

// Into the More list's stack: popped to when it is there, else pushed.
void MainMenuTabs::showNowPlaying() {
    std::shared_ptr<ViewController> nowPlaying = nowPlayingScreen();
    NavigationController* more = tabs_.moreNavigationController();
    // Where the now-playing panel is always visible, or there is no More list, the button's action
    // does nothing.
    if (!pushesNowPlaying_ || !nowPlaying || !more) return;
    nowPlaying->setHidesBottomBarWhenPushed(true);
    if (more->topViewController() != nowPlaying.get()) {
        const auto& stack = more->viewControllers();
        // A screen already in the stack is uncovered by popping those above it, so it does not end
        // up there twice.
        if (std::find(stack.begin(), stack.end(), nowPlaying) != stack.end()) {
            more->popToViewController(*nowPlaying, true);
        } else {
            more->pushViewController(nowPlaying, true);
        }
    }
    more->navigationBar().setTranslucent(false);
}

void MainMenuTabs::showNowPlayingOnController(NavigationController& navigation, bool animated) {
    std::shared_ptr<ViewController> nowPlaying = nowPlayingScreen();
    if (!pushesNowPlaying_ || !nowPlaying) return;
    nowPlaying->setHidesBottomBarWhenPushed(true);
    const auto& stack = navigation.viewControllers();
    // Unlike showNowPlaying, a screen already in the stack is left where it is, even below others.
    if (std::find(stack.begin(), stack.end(), nowPlaying) == stack.end())
        navigation.pushViewController(nowPlaying, animated);
}

}  // namespace hv
