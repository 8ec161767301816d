// The menu screen's follow-up windows (what shows once a sent command is
// done) and the ways it moves between screens.

#include <algorithm>

#include "BVMenu.h"
#include "MenuValues.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/AppState.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tablescreen/NowPlayingScreen.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/UI/NavigationController.h"

namespace hv {

namespace {

// Servers without context menus know no deeper ways back from an input row.
std::string substituteForInputRow(const std::string& name) {
    if (name == "grandparent") return "parent";
    if (name == "parent" || name == "refreshOrigin") return "refresh";
    return name;
}

// A row that lists rows of its own. A server that says whether it has
// items is believed; else its type tells.
bool holdsItems(const Value& item) {
    if (Value hasItems = item["hasitems"]) return hasItems.boolValue();
    std::string type = MenuValues::text(item["type"]);
    return type == "folder" || type == "album" || type == "playlist";
}

// The row's go opens a level of rows to browse: not a track it plays, not
// a menu of what to do with the row, not a command sent under another
// action's name, and not one whose follow-up window decides what shows.
bool goOpensLevel(const Value& item, const Value& go) {
    if (!go || go["isContextMenu"].boolValue() || item["goAction"]) return false;
    if (item["nextWindow"] || go["nextWindow"]) return false;
    return holdsItems(item);
}

NowPlayingScreen* nowPlayingScreen() {
    SharedScreens* shared = SharedScreens::installed();
    return shared ? dynamic_cast<NowPlayingScreen*>(shared->NPviewController()) : nullptr;
}

ViewController* nowPlayingController() {
    SharedScreens* shared = SharedScreens::installed();
    return shared ? shared->NPviewController() : nullptr;
}

}  // namespace

MPRootIpad* BVMenu::popoverWrapper() const { return dynamic_cast<MPRootIpad*>(navigationController()); }

// ---- pending commands

void BVMenu::makeNextWindowCmd(int requestId, const Value& item, const Value& action) {
    std::string name = item["nextWindow"].isString()     ? item["nextWindow"].string()
                       : action["nextWindow"].isString() ? action["nextWindow"].string()
                                                         : "refresh";
    HVServer* server = HVServer::currentServer();
    if (item["input"] && !(server && server->canContextMenu())) name = substituteForInputRow(name);
    activeCmds_[requestId] = name;
}

void BVMenu::cmdCompleted(const Value& reply) {
    Value id = reply["id"];
    if (!reply.isDictionary() || !answersIntValue(id)) return;
    auto found = activeCmds_.find(id.intValue());
    if (found == activeCmds_.end()) return;
    std::string name = found->second;
    activeCmds_.erase(found);
    performNextWindow(name);
}

void BVMenu::cmdError(const Value& reply) {
    Value id = reply["id"];
    if (reply.isDictionary() && answersIntValue(id)) activeCmds_.erase(id.intValue());
}

// ---- the windows

void BVMenu::performNextWindow(const std::string& name) {
    static const std::pair<const char*, void (BVMenu::*)()> kWindows[] = {
        {"nowPlaying", &BVMenu::nextWindownowPlaying},
        {"playlist", &BVMenu::nextWindowplaylist},
        {"home", &BVMenu::nextWindowhome},
        {"parent", &BVMenu::nextWindowparent},
        {"grandparent", &BVMenu::nextWindowgrandparent},
        {"playNextParent", &BVMenu::nextWindowplayNextParent},
        {"refresh", &BVMenu::nextWindowrefresh},
        {"refreshOrigin", &BVMenu::nextWindowrefreshOrigin},
    };
    if (name == "playNext") {
        nextWindowplayNext();
        return;
    }
    for (const auto& [window, operation] : kWindows) {
        if (name == window) return (this->*operation)();
    }
    NavigationController* navigation = navigationController();
    if (ViewController* screen = menuScreenWithId(name)) navigation->popToViewController(*screen, true);
}

ViewController* BVMenu::menuScreenWithId(const std::string& id) const {
    NavigationController* navigation = navigationController();
    if (!navigation) return nullptr;
    const auto& stack = navigation->viewControllers();
    for (auto screen = stack.rbegin(); screen != stack.rend(); ++screen) {
        auto* list = dynamic_cast<BVBase*>(screen->get());
        if (list && list->getMenuId() == Value(id)) return list;
    }
    return nullptr;
}

void BVMenu::nextWindownowPlaying() {
    if (isModal()) return dismissMe();
    if (NowPlayingScreen* nowPlaying = nowPlayingScreen()) nowPlaying->goToPage("Now Playing");
    if (AppState::get("autoNowPlaying").boolValue()) return showNowPlaying();
    activeCmds_.clear();
    dismissIfInPopover();
}

void BVMenu::nextWindowplaylist() {
    if (isModal()) return dismissMe();
    if (NowPlayingScreen* nowPlaying = nowPlayingScreen()) nowPlaying->goToPage("Playlist");
    showNowPlaying();
}

// The popover is known before the pop takes this screen off its stack.
void BVMenu::nextWindowhome() {
    if (isModal()) return dismissMe();
    MPRootIpad* wrapper = popoverWrapper();
    if (NavigationController* navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    if (wrapper) wrapper->leave();
}

void BVMenu::nextWindowparent() {
    NavigationController* navigation = navigationController();
    if (navigation && navigation->viewControllers().size() > 1) return backOut();
    dismissIfInPopover();
}

void BVMenu::nextWindowgrandparent() {
    NavigationController* navigation = navigationController();
    size_t depth = navigation ? navigation->viewControllers().size() : 0;
    if (depth <= 2) return dismissIfInPopover();
    if (depth == 3) return nextWindowhome();
    ViewController* below = navigation->viewControllers()[depth - 3].get();
    if (below == nowPlayingController()) return showNowPlaying();
    navigation->popToViewController(*below, true);
}

bool BVMenu::nextWindowplayNext() {
    if (!AppState::get("playNext").boolValue()) return false;
    HVPlayer* player = playNextPlayer();
    if (!player || player->mode() == "play") return false;
    if (player->playlist_tracks() != 0) {
        player->doSkip(true);
    } else {
        player->gotoTrack(0);
    }
    nextWindownowPlaying();
    return true;
}

void BVMenu::nextWindowplayNextParent() {
    if (!nextWindowplayNext()) nextWindowparent();
}

void BVMenu::nextWindowrefresh() {
    if (isMenu()) return;
    if (cmd_) return refreshView(1);
    nextWindowrefreshOrigin();
}

void BVMenu::nextWindowrefreshOrigin() {
    NavigationController* navigation = navigationController();
    const auto* stack = navigation ? &navigation->viewControllers() : nullptr;
    if (!stack || stack->size() <= 1) {
        MPRootIpad* wrapper = popoverWrapper();
        NavigationController* opener = wrapper ? wrapper->parentNavigationController() : nullptr;
        if (auto* origin = opener ? dynamic_cast<BVBase*>(opener->topViewController()) : nullptr) origin->refreshView(1);
        return dismissIfInPopover();
    }
    auto self = std::find_if(stack->begin(), stack->end(), [this](const auto& screen) { return screen.get() == this; });
    if (self == stack->end() || self == stack->begin()) return;
    ViewController* below = (self - 1)->get();
    if (auto* menu = dynamic_cast<BVMenu*>(below)) menu->nextWindowrefresh();
    navigation->popToViewController(*below, true);
}

// ---- play and now playing

void BVMenu::switchOnPlay(bool force) {
    if (!force && playMode() != Value("load")) return;
    if (AppState::get("autoNowPlaying").boolValue()) return showNowPlaying();
    activeCmds_.clear();
    dismissIfInPopover();
}

void BVMenu::showNowPlaying() {
    activeCmds_.clear();
    dismissIfInPopover();
    BVBase::showNowPlaying();
}

// ---- presentation

// A screen opened inside a popover goes to the column the popover was
// opened from, on top of it exactly once.
void BVMenu::showInMainView(const std::shared_ptr<ViewController>& screen) {
    if (!screen) return;
    NavigationController* own = navigationController();
    MPRootIpad* wrapper = popoverWrapper();
    NavigationController* target = wrapper ? wrapper->mainViewNavigationController() : own;
    if (!target) return;
    target->pushViewControllerStackSafe(screen, true);
    if (target == own) return;
    SharedScreens* shared = SharedScreens::installed();
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    if (tabs && tabs->selectedViewController() != target) {
        for (const auto& tab : tabs->viewControllers())
            if (tab.get() == target) tabs->setSelectedViewController(tab);
    }
    if (wrapper) wrapper->dismissPopover();
}

void BVMenu::dismissIfInPopover() {
    if (MPRootIpad* wrapper = popoverWrapper()) wrapper->leave();
}

// A level holding one folder, album or playlist opens it at once. A row
// whose go plays it or offers what to do with it is listed, for a tap.
bool BVMenu::pushout() {
    if (AppState::get("inhibitPushout").intValue() != 0) return false;
    HVMenu* menu = menuList();
    Value item = menu && menu->count() > 0 ? menu->entryForIndexPath(IndexPath{0, 0}) : Value();
    if (!item.isDictionary() || findDoGoAction(item) != Value("go")) return false;
    Value go = findAction("go", item, std::nullopt);
    if (!goOpensLevel(item, go) || !isPlaylist(go, item)) return false;
    goAction(go, item, std::nullopt);
    setPopout(true);
    return true;
}

}  // namespace hv
