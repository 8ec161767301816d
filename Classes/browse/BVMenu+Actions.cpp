// The menu screen's row actions: resolving a row's action, typed input and
// choices, sending, opening the next level, replacing known commands by the
// library screens, and the context menu of a row.

#include <algorithm>

#include "BVContextMenu.h"
#include "BVMenu.h"
#include "BVMenuPad.h"
#include "BVRadios.h"
#include "BVTextView.h"
#include "BVTracksMenuPad.h"
#include "BVXML.h"
#include "MenuValues.h"
#include "Classes/library/HVContextMenu.h"
#include "Classes/library/HVRadios.h"
#include "Classes/library/ListSortMode.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/views/HVSplashImage.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/MPRootIpad.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/ViewControllerRegistry.h"

namespace hv {

namespace {

constexpr const char* kInputPlaceholder = "__INPUT__";
constexpr const char* kTaggedInputPlaceholder = "__TAGGEDINPUT__";
constexpr int kLibrarySort = 0x200000;

bool isString(const Value& value, std::string_view text) { return value.isString() && value.str() == text; }

HookSlot<BVMenu::WebPageOpener>& webPageOpener() {
    // The slot is allocated once and never deleted, so it is still there for code that runs while
    // the program's statics are being destroyed.
    static auto* slot = new HookSlot<BVMenu::WebPageOpener>;
    return *slot;
}

// Anything but a dictionary comes back as an empty Value, so callers can look up an action name in
// the result without checking it first.
Value actionsOf(const Value& dictionary) {
    Value actions = dictionary["actions"];
    return actions.isDictionary() ? actions : Value();
}

HVServer* menuServer() { return HVServer::currentServer(); }

bool serverCanContextMenu() { return menuServer() && menuServer()->canContextMenu(); }

// Looks at the direct entries of the parameters, not into nested dictionaries; fixupInput uses it
// to hold back an action whose typed text is missing.
bool holdsPlaceholder(const Value& params) {
    if (!params.isDictionary()) return false;
    for (const auto& [key, value] : params.entries())
        if (isString(value, kInputPlaceholder) || isString(value, kTaggedInputPlaceholder)) return true;
    return false;
}

// The alias key of a row play operation's action name.
std::string aliasKey(const std::string& name) {
    // The hyphenated names are why the cases exist: the last line alone would turn "add-hold" into
    // "add-holdAction" instead of "addHoldAction".
    if (name == "play") return "playAction";
    if (name == "play-hold") return "playHoldAction";
    if (name == "add") return "addAction";
    if (name == "add-hold") return "addHoldAction";
    return name + "Action";
}

// The choice of a selection row: "selectedIndex" modulo the number of
// choices, kept within them when negative.
size_t choiceIndex(const Value& selectedIndex, size_t choices) {
    // With three choices, an index of 4 gives 1, and -1 leaves a remainder of -1, which becomes 2.
    // A missing index gives 0. The number of choices must not be zero, which doAction checks
    // before it calls.
    if (!selectedIndex.isNumber() && !selectedIndex.isString()) return 0;
    int64_t index = selectedIndex.longLongValue() % int64_t(choices);
    return size_t(index < 0 ? index + int64_t(choices) : index);
}

// The sort mode a replacing library screen is handed.
int librarySort(const std::string& command, const Value& params) {
    // The album setting decides between 1 and the other orders. For "albums" tagged 0x200000 with
    // the setting off, a "year" parameter gives 4 and no year gives 0x100000; with it on, both
    // give 1. A tag without a rule here passes through unchanged, except that "musicfolder" has
    // one fixed sort.
    int sort = sortFromTag(params["sort"]);
    bool byAlbum = AppState::get("albumsortAlbum").boolValue();
    if (command == "albums") {
        if (sort == 4) return byAlbum ? 1 : 4;
        if (sort == 32) return 1;
        if (sort == 0x200000) {
            if (MenuValues::holdsValue(params, "year")) return byAlbum ? 1 : 4;
            return byAlbum ? 1 : 0x100000;
        }
        return sort;
    }
    if (command == "tracks" || command == "titles") return sort == 0x200000 ? 128 : sort;
    if (command == "artists") return sort == 0x200000 ? 4 : sort;
    if (command == "musicfolder") return 0x8000;
    return sort;
}

}  // namespace

// ---- row selection

void BVMenu::didSelectRowAtIndexPath(TableView&, const IndexPath& path) { didSelectRowAtContentIndexPath(path); }

// The tests run from the special rows to the ordinary ones and the first match ends the tap: big
// artwork, a plain picture, an inline menu, a node, an own screen, a play-like row that gets its
// context menu, and last the do or go action. Moving one changes what rows with several of these
// keys do.
void BVMenu::didSelectRowAtContentIndexPath(const IndexPath& path) {
    tableView().deselectRowAtIndexPath(path, true);
    Value item = itemAt(path);
    if (!item.isDictionary()) return;
    if (item["showBigArtwork"]) {
        if (Value action = findAction("do", item, path)) return showArtwork(action);
    }
    Value icon = item["icon"];
    // A picture row without an action shows its icon large. A string icon is loaded as a URL,
    // while an Image already in memory is handed over directly.
    if (isString(item["style"], "itemNoAction") && (icon.isString() || icon.objectAs<Image>())) {
        std::shared_ptr<HVSplashImage> artwork = pushArtworkView();
        if (icon.isString()) {
            artwork->loadUrl(icon.string());
        } else {
            artwork->finalizeArtworkUpdate(icon.objectAs<Image>());
        }
        return;
    }
    if (item["item_loop"]) return openInlineMenu(item);
    if (item["isANode"]) return openNodeMenu(item);
    if (selectOwnScreen(item)) return;
    // The true enforces the menu, so createContextMenu goes on even where the row has neither a
    // "more" nor a "play-hold" action.
    if (cancelItemplay(item)) return contextMenu(path, true);
    bool playBlocked = BVSPartyMode::blockPlay();
    Value name = findDoGoAction(item);
    // While party mode blocks playing, a row whose action is "play" is treated like one without an
    // action, so its link or text can still open but nothing is played.
    if (!name || (playBlocked && name.str() == "play")) return selectWithoutAction(item, path, playBlocked);
    Value action = findAction(name.string(), item, path);
    if (!action) return;
    // A "go" without a next window opens a level built from the action. With a next window on the
    // row or the action it is a command to send, and doAction sees to what follows.
    if (!item["nextWindow"] && !action["nextWindow"] && name.str() == "go") {
        goAction(action, item, path);
        return;
    }
    doAction(action, item, false);
    if (!item["nextWindow"] && name.str() == "play") switchOnPlay(true);
}

void BVMenu::openInlineMenu(const Value& item) {
    Value window = item["window"];
    std::string title = window.isDictionary() && window["text"].isString() ? window["text"].string()
                                                                          : MenuValues::text(item["text"]);
    std::shared_ptr<BVMenu> menu;
    if (window.isDictionary() && window["isContextMenu"].boolValue()) {
        menu = BVContextMenu::initWithData(title, item, kCommandSort);
    } else {
        menu = BVMenu::initWithData<BVMenuPad>(title, item, kCommandSort);
    }
    pushScreen(menu);
}

void BVMenu::openNodeMenu(const Value& item) {
    // A row with id "a" and otherNodes ["b", "c"] opens one menu of the three nodes ["a", "b",
    // "c"]; without otherNodes the single id is passed as it is.
    Value nodes = item["id"];
    if (Value others = item["otherNodes"]; others.isArray()) {
        nodes = Value::array({item["id"]});
        for (const Value& id : others.items()) nodes.addObject(id);
    }
    pushScreen(BVMenu::initWithNodeTitle<BVMenuPad>(MenuValues::text(item["text"]), nodes, Value()));
}

void BVMenu::pushScreen(const std::shared_ptr<BVMenu>& screen) {
    if (!screen) return;
    // The modal state is handed down before the push, so the levels below a modal menu are modal
    // too from the moment they appear.
    if (isModal()) screen->setIsModal(true);
    if (NavigationController* navigation = navigationController()) navigation->pushViewController(screen, true);
}

// The system's own entries: a screen shown in the main column, or a modal one.
bool BVMenu::selectOwnScreen(const Value& item) {
    // False lets the tap go on to the row's other meanings, and that needs a foreign type or an
    // unregistered class. Once the entry is recognised the answer is true, even if no screen could
    // be made or there is no root to present it, so the tap does nothing else.
    int type = item["HovraItemType"].intValue();
    std::string className = MenuValues::text(item["class"]);
    if ((type != MenuItemOwn && type != MenuItemOwnModal) || !ViewControllerRegistry::knows(className)) return false;
    if (type == MenuItemOwn) {
        showInMainView(ViewControllerRegistry::makeWithRootTitle(className, MenuValues::text(item["text"]),
                                                                 item["classCMD"]));
        return true;
    }
    std::shared_ptr<ViewController> screen = ViewControllerRegistry::makeWithData(className, item["modalData"]);
    if (!screen) return true;
    // Only the full-screen style is changed to a form sheet; a screen that chose another style
    // keeps it.
    if (screen->modalPresentationStyle() == ModalPresentationStyle::FullScreen)
        screen->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    SharedScreens* shared = SharedScreens::installed();
    // The tab bar controller presents the screen, not this menu, because the popover this menu may
    // be in is dismissed right afterwards.
    ViewController* root = shared ? shared->tabBarController() : nullptr;
    if (!root) return true;
    root->presentModalViewController(screen, true);
    // The entry's work is done: the popover it was chosen in goes, as when
    // the user closes it, and does not wait behind the screen.
    if (MPRootIpad* wrapper = popoverWrapper()) wrapper->dismissPopover();
    return true;
}

// A row whose link plays offers its link menu; web pages are the
// browser's. A text area opens as a page of its own, its search offered
// while it shows.
void BVMenu::selectWithoutAction(const Value& item, const IndexPath& path, bool playBlocked) {
    if (Value link = item["executeURL"]; link.isString()) {
        // Asking for the link menu may run code that releases this screen, so its life is checked
        // before showContextMenu touches a member. When no menu comes back, the row's other keys
        // are tried.
        std::weak_ptr<ViewController> alive = weak_from_this();
        auto menu = BVRadios::urlContextMenu(link.string());
        if (alive.expired()) return;
        if (menu) return showContextMenu(menu, path);
    }
    if (Value link = item["weblink"]; link.isString()) {
        // A web link ends the tap here even when no opener is installed; it never falls through to
        // playing.
        if (webPageOpener()) showInMainView(webPageOpener().get()(link.string()));
        return;
    }
    if (item["nextWindow"].isString()) return performNextWindow(item["nextWindow"].string());
    if (Value text = MenuValues::objectForKeyInAnyCase(item, "textarea"); text.isString()) {
        showInMainView(std::make_shared<BVTextView>(text.string(), MenuValues::text(item["text"])));
    }
    if (!playBlocked) itemPlayWithIndexPath(path, "play");
}

void BVMenu::itemPlayWithIndexPath(const IndexPath& path, const std::string& name) {
    // With an offset item, section 0 belongs to the special item and not to the list, so it is
    // handled before itemAt is asked.
    if (offsetItem() && path[0] == 0) return specialItemActionForIndexPath(path);
    Value item = itemAt(path);
    if (!item.isDictionary()) return;
    tableView().deselectRowAtIndexPath(path, true);
    if (item["showBigArtwork"]) {
        if (Value action = findAction("do", item, path)) return showArtwork(action);
    }
    Value action = findAction(name, item, path);
    // The added next window matters twice: doAction sees a follow-up and waits for the reply, and
    // an "add-hold" redirected to "go" is sent as a command instead of opening a level.
    if (action && name == "add-hold") action.setObject("playNext", "nextWindow");
    // The row may redirect a play operation to its "go" action, as with "playAction": "go". Then
    // the choice between sending and opening a level is the same as for a tap on the row.
    if (isString(item[aliasKey(name)], "go")) {
        if (item["nextWindow"] || action["nextWindow"]) {
            doAction(action, item, false);
        } else {
            goAction(action, item, path);
        }
        return;
    }
    // "add-hold" alone lets its follow-up run; "play", "add" and the rest are sent without reply
    // handlers. An unresolved action is refused by doAction, and the test below then also keeps
    // switchOnPlay from running.
    doAction(action, item, name != "add-hold");
    if (!item["nextWindow"] && name == "play" && action) switchOnPlay(true);
}

// ---- resolving

Value BVMenu::defaultAction(const std::string& name) const {
    // The list's base fields hold the actions shared by its rows. No list, no such action and an
    // explicit null all give an empty Value, so callers need one test.
    HVMenu* menu = menuList();
    Value actions = menu ? actionsOf(menu->baseFields()) : Value();
    Value action = actions ? actions[name] : Value();
    return action.isNull() ? Value() : action;
}

bool BVMenu::hasAction(const Value& item, const std::string& name) const {
    return actionsOf(item)[name] || defaultAction(name);
}

Value BVMenu::findDoGoAction(const Value& item) const {
    // A string under "action" decides alone, and "none" or a value of another type turns the row's
    // action off even where "do" or "go" exist. Otherwise the row's own actions come before the
    // list's, so a row with just a "go" uses it although the list offers a "do".
    if (Value action = item["action"]) {
        if (!action.isString() || action.str() == "none") return Value();
        return action;
    }
    Value actions = actionsOf(item);
    if (actions["do"].isDictionary()) return Value("do");
    if (actions["go"].isDictionary()) return Value("go");
    if (defaultAction("do").isDictionary()) return Value("do");
    if (defaultAction("go").isDictionary()) return Value("go");
    return Value();
}

bool BVMenu::goActionPlays(const Value& item) const {
    return isString(item["goAction"], "play") || isString(actionsOf(item)["go"]["nextWindow"], "nowPlaying") ||
           isString(defaultAction("go")["nextWindow"], "nowPlaying");
}

Value BVMenu::findAction(const std::string& name, const Value& item, const std::optional<IndexPath>& path) const {
    // A redirect swaps the action looked up but not the name asked for: with "goAction": "play", a
    // request for "go" takes the row's "play" entry, or failing that the list's.
    Value redirect = item[name + "Action"];
    std::string effective = redirect.isString() ? redirect.string() : name;
    Value own = actionsOf(item)[effective];
    // The action is copied because parameters are changed below and callers add keys of their own;
    // the row's data must not pick these up.
    Value action = own.isDictionary() ? own.copy() : Value::dictionary();
    if (action.count() > 0 && MenuValues::objectForKeyInAnyCase(action["params"], "isContextMenu").boolValue())
        action.setObject(Value::boolean(true), "isContextMenu");
    // The list's action steps in when the row has none or an empty one, and just for a row that
    // carries the parameters that action asks for.
    if (action.count() == 0) {
        Value base = defaultAction(effective);
        Value joined = base.isDictionary() ? joinParamsFromBaseAction(base, item) : Value();
        action = joined ? joined.copy() : Value::dictionary();
    }
    Value params = action["params"].isDictionary() ? action["params"].copy() : Value::dictionary();
    if (isString(params["type"], "slideshow") || params["slideshow"].boolValue()) params.setObject(1, "slideshow");
    // The menu's context is merged last, so its entries replace parameters of the same name from
    // the row or the list.
    if (menuContext_.isDictionary()) params.addEntriesFromDictionary(menuContext_);
    if (params.count() > 0) {
        action.setObject(params, "params");
    } else {
        action.removeObjectForKey("params");
    }
    if (action.count() > 0) return fixupInput(action, item, path);
    // An "itemplay" row without a play action plays through its "go", which then leads to the
    // now-playing screen unless it names another window. The inner call asks for "go", so it
    // cannot come back here.
    if (name == "play" && isString(item["style"], "itemplay")) {
        Value go = findAction("go", item, path);
        if (go && !go["nextWindow"]) go.setObject("nowPlaying", "nextWindow");
        return go;
    }
    return Value();
}

Value BVMenu::joinParamsFromBaseAction(const Value& baseAction, const Value& item) const {
    // "itemsParams" names the key under which each row keeps its share of the parameters. A row
    // without a dictionary there cannot use the list's action, and the result is empty.
    std::string key = MenuValues::text(baseAction["itemsParams"]);
    Value own = item[key];
    if (key.empty() || !own.isDictionary()) return Value();
    bool context = MenuValues::objectForKeyInAnyCase(baseAction["window"], "isContextMenu").boolValue();
    Value joined = baseAction[key].isDictionary() ? baseAction[key].copy() : Value::dictionary();
    joined.addEntriesFromDictionary(own);
    Value result = baseAction.copy();
    // Later sources win. With base parameters {a: 1, b: 1}, the list's shared {b: 2, c: 2} and the
    // row's {c: 3}, the request gets {a: 1, b: 2, c: 3}.
    Value params = baseAction["params"].isDictionary() ? baseAction["params"].copy() : Value::dictionary();
    params.addEntriesFromDictionary(joined);
    result.setObject(params, "params");
    result.removeObjectForKey("itemsParams");
    // The context flag comes from the window of the list's action alone; a flag standing in the
    // action itself is removed when that window does not set one.
    if (context) {
        result.setObject(Value::boolean(true), "isContextMenu");
    } else {
        result.removeObjectForKey("isContextMenu");
    }
    return result;
}

// A placeholder left without a text to put in would go out as the text
// itself: such an action is not sent.
Value BVMenu::fixupInput(const Value& action, const Value& item, const std::optional<IndexPath>& path) const {
    Value input = item["input"];
    Value params = action["params"];
    // Callers that pass no path never get typed text filled in, so for them an action with a
    // placeholder resolves to nothing, while others pass unchanged.
    if (!path || !input.isDictionary() || !params.isDictionary())
        return holdsPlaceholder(params) ? Value() : action;
    std::string text = MenuValues::inputText(input["initialText"]);
    int least = input["len"].intValue();
    // The least length counts UTF-16 units, so a character outside the basic plane counts as two.
    // Text that is too short yields no action, and nothing is sent.
    if (least > 0 && utf16Length(text) < size_t(least)) return Value();
    Value cmd = action["cmd"];
    if (!cmd.isArray()) return holdsPlaceholder(params) ? Value() : action;
    Value fixed = action.copy();
    Value words = cmd.copy();
    Value filled = Value::dictionary();
    // A plain placeholder becomes a word at the end of the command and loses its key; a tagged one
    // keeps its key. With the text "abc", the command ["x", "items"] and {q: "__INPUT__", s:
    // "__TAGGEDINPUT__", m: "1"} become ["x", "items", "abc"] and {s: "abc", m: "1"}.
    for (const auto& [key, value] : params.entries()) {
        if (isString(value, kInputPlaceholder)) {
            words.addObject(text);
        } else if (isString(value, kTaggedInputPlaceholder)) {
            filled.setObject(text, key);
        } else {
            filled.setObject(value, key);
        }
    }
    fixed.setObject(words, "cmd");
    fixed.setObject(filled, "params");
    return fixed;
}

// ---- sending and opening

int BVMenu::doAction(const Value& action, const Value& item, bool noNext) {
    // Returns -1 when nothing could be sent, for want of an action, a usable choice or a player,
    // and 0 once the request has been handed to the player.
    if (!action.isDictionary()) return -1;
    if (Value choices = action["choices"]) {
        if (!choices.isArray() || choices.count() == 0) return -1;
        // A selection row sends the choice its index points at. The chosen entry goes through
        // doAction again with the same row, so it gets the same checks and follow-up.
        return doAction(choices.objectAtIndex(choiceIndex(item["selectedIndex"], choices.count())), item, noNext);
    }
    HVPlayer* player = currentPlayer();
    if (!player) return -1;
    // A reply is needed when the row or action names a next window or the row is an input or a
    // choice. Otherwise, or when the caller wants no follow-up, the request goes out unmarked and
    // without handlers.
    bool followUp = item["nextWindow"] || action["nextWindow"] || item["checkbox"] || item["input"] ||
                    item["radio"] || item["selectedIndex"];
    if (noNext || !followUp) {
        player->requestCMD(action);
        return 0;
    }
    // The marks go into copies of the action and its parameters, so the caller's action stays as
    // it was. An action without parameters is sent without marks.
    Value sent = action.copy();
    if (Value params = sent["params"]; params.isDictionary()) {
        Value marked = params.copy();
        marked.setObject(1, "useContextMenu");
        marked.setObject("Hovra", "userInterfaceIdiom");
        sent.setObject(marked, "params");
    }
    // An error carries no reply: it is told by the id the request got.
    auto sentId = std::make_shared<int>(-1);
    // The error handler is built before the id is known, so it shares the integer that is filled
    // in after the call; until then it reads -1.
    int requestId = player->requestCMD(
        sent, this, HVResultSelector("cmdCompleted", [this](const Value& reply, HVPlayer*) { cmdCompleted(reply); },
                                     lifeOf(this)),
        HVErrorSelector("cmdError",
                        [this, sentId](const std::string&, HVJSONRPCRequest*) {
                            cmdError(Value::dictionary({{"id", *sentId}}));
                        },
                        lifeOf(this)));
    *sentId = requestId;
    // The follow-up is noted under the request's id, which is how a reply or an error finds it. An
    // id of zero or less leaves nothing to note.
    if (requestId > 0) makeNextWindowCmd(requestId, item, sent);
    return 0;
}

int BVMenu::goAction(const Value& action, const Value& item, const std::optional<IndexPath>& path) {
    if (!action.isDictionary()) return -1;
    // A native screen takes precedence: when the command has one, it is already showing and no
    // server menu is made.
    if (check4ReplacementAction(action, item)) return 0;
    Value window = item["window"].isNull() ? Value() : item["window"];
    std::string title = getItemTitle(item);
    Value params = action["params"];
    bool context = action["isContextMenu"].boolValue();
    std::shared_ptr<BVMenu> screen;
    // Three kinds of level are possible: a track menu for an album or playlist, a plain or
    // slideshow menu, and a context menu. The context flag is tested first, so a playlist's
    // context menu does not open as a track list.
    if (!context && isPlaylist(action, item)) {
        screen = trackMenuFor(title, action, window, item);
    } else if (!context) {
        bool slideshow = isString(item["type"], "slideshow") || params["slideshow"].boolValue() ||
                         isString(params["type"], "slideshow");
        screen = slideshow ? initSlideshowWithTitle<BVMenuPad>(title, action, window, item["id"], kCommandSort)
                           : initWithTitle<BVMenuPad>(title, action, window, item["id"], kCommandSort);
    } else {
        screen = BVContextMenu::initWithTitle(Value(), title, action, window, menuContext_);
        if (isString(item["style"], "itemplay") || isString(params["style"], "itemplay") || hasValidURL(item))
            addCustomItemsFor(*screen, item, action);
    }
    if (isModal()) screen->setIsModal(true);
    // From a popover an ordinary level moves to the main column. A context menu opened from an
    // ordinary menu is shown as a popup, but one opened from another context menu is pushed as its
    // next level.
    if (popoverWrapper() && !context) {
        showInMainView(screen);
    } else if (context && !isContextMenu()) {
        showContextMenu(screen, path);
    } else if (NavigationController* navigation = navigationController()) {
        navigation->pushViewController(screen, true);
    }
    return 0;
}

// A playable item's menu gains the play-all entry and "Share this...".
void BVMenu::addCustomItemsFor(BVMenu& menu, const Value& item, const Value&) const {
    // The play-all entry stands first and is left out when playAllAction finds it does not apply;
    // the share entry is always added.
    Value custom = Value::array();
    if (Value playAll = playAllAction(item)) custom.addObject(playAll);
    custom.addObject(BVRadios::shareCommandDict(item));
    menu.addCustomItems(custom);
}

std::shared_ptr<BVMenu> BVMenu::trackMenuFor(const std::string& title, const Value& action, const Value& window,
                                             const Value& item) const {
    // The track menu gets a copy of the row with its actions already resolved here, because
    // redirects and list-wide actions depend on this menu. No path is given, so actions waiting
    // for typed text drop out.
    Value parent = item.isDictionary() ? item.copy() : Value::dictionary({});
    Value actions = item["actions"].isDictionary() ? item["actions"].copy() : Value::dictionary({});
    for (const char* name : {"play", "add", "add-hold", "play-hold", "more"}) {
        if (Value resolved = findAction(name, item, std::nullopt)) {
            actions.setObject(resolved, name);
        } else {
            // An action that did not resolve is removed, so the copy does not keep the raw entry
            // beside the resolved ones.
            actions.removeObjectForKey(name);
        }
    }
    parent.setObject(actions, "actions");
    // A row with an icon or an icon id opens the pad's track menu; one without a picture opens the
    // plain track menu.
    if (item["icon"] || item["icon-id"])
        return BVTracksMenu::initWithTitle<BVTracksMenuPad>(title, action, window, parent);
    return BVTracksMenu::initWithTitle(title, action, window, parent);
}

bool BVMenu::isPlaylist(const Value& action, const Value& item) const {
    // The row's own type hides the one in the parameters: a row of type "artist" is no playlist
    // even if its action's parameters say "album".
    Value type = item["type"] ? item["type"] : action["params"]["type"];
    return isString(type, "playlist") || isString(type, "album");
}

// ---- replacing known commands

bool BVMenu::check4ReplacementAction(const Value& action, const Value& item) {
    Value cmd = action["cmd"];
    if (!cmd.isArray() || cmd.count() == 0 || !cmd.objectAtIndex(0).isString()) return false;
    std::string command = cmd.objectAtIndex(0).string();
    std::string mode = MenuValues::text(action["params"]["mode"]);
    bool library = menuServer() && menuServer()->hasMyMusic();
    // Where the server has a library but cannot make context menus, its radio commands open in the
    // native browser; this is settled before the command's own name is looked at.
    if (library && !serverCanContextMenu() && HVRadios::radioCommands().containsObject(Value(command)))
        return showPluginBrowser(command, action, item);
    // The command is tried first, then the mode. A command ["browselibrary", "items"] with mode
    // "albums" matches nothing by its name and opens BVAlbumsPad by its mode. Without a library
    // the mode is left empty and matches nothing.
    for (const std::string& operation : {command, library ? mode : std::string()}) {
        if (operation == "radios") return showPluginBrowser(command, action, item);
        if (operation == "artwork") {
            showArtwork(action);
            return true;
        }
        if (operation == "hvclearclipboard") {
            Pasteboard::general().setString("");
            nextWindowparent();
            return true;
        }
        static const char* const kScreens[][2] = {{"albums", "BVAlbumsPad"}, {"tracks", "BVTracksPad"},
                                                  {"titles", "BVTracksPad"}, {"artists", "BVArtists"},
                                                  {"musicfolder", "BVMusicFolder"}};
        for (const auto& [name, screen] : kScreens) {
            if (operation == name)
                return showLibraryScreen(screen, action, item, librarySort(operation, action["params"]));
        }
    }
    return false;
}

bool BVMenu::showLibraryScreen(const std::string& className, const Value& action, const Value& item, int sort) {
    Value params = action["params"];
    if (!params.isDictionary()) return false;
    // "menu" belongs to the server's menu request and not to the filter, so it is taken out of a
    // copy. Without parameters, or if the class cannot be made, false lets goAction open the
    // server's menu instead.
    Value criterion = params.copy();
    criterion.removeObjectForKey("menu");
    std::shared_ptr<ViewController> screen =
        ViewControllerRegistry::makeWithCriterion(className, getItemTitle(item), criterion, sort);
    if (!screen) return false;
    showInMainView(screen);
    return true;
}

// The native browser in place of a radio's server menu: the menu's
// parameters, but "menu", are its criterion.
bool BVMenu::showPluginBrowser(const std::string& command, const Value& action, const Value& item) {
    Value params = action["params"];
    if (!params.isDictionary()) return false;
    Value criterion = params.copy();
    criterion.removeObjectForKey("menu");
    showInMainView(std::make_shared<BVXML>(getItemTitle(item), command, criterion, kLibrarySort, std::nullopt));
    return true;
}

// On black; in a popover it sizes the popover to its picture. A tap on it
// takes it off again.
std::shared_ptr<HVSplashImage> BVMenu::pushArtworkView() {
    auto artwork = HVSplashImage::create();
    artwork->setInPopoverWrapper(popoverWrapper() != nullptr);
    // The handler is stored in the view it closes, so it holds that view weakly; a strong pointer
    // would keep the view alive for good. It pops only while the view is on top, so a late call
    // cannot take off another screen.
    std::weak_ptr<HVSplashImage> shown = artwork;
    artwork->setDismissHandler([shown] {
        std::shared_ptr<HVSplashImage> self = shown.lock();
        NavigationController* navigation = self ? self->navigationController() : nullptr;
        if (navigation && navigation->topViewController() == self.get()) navigation->popViewControllerAnimated(true);
    });
    artwork->view().setBackgroundColor(Color::black());
    if (NavigationController* navigation = navigationController()) navigation->pushViewController(artwork, true);
    return artwork;
}

void BVMenu::showArtwork(const Value& action) {
    // The black view is pushed at once and the picture follows with the reply. Without a player no
    // request is made and the view stays empty.
    std::shared_ptr<HVSplashImage> artwork = pushArtworkView();
    HVSplashImage* target = artwork.get();
    if (HVPlayer* player = currentPlayer())
        player->requestCMD(action, target,
                           HVResultSelector("popData", [target](const Value& reply, HVPlayer*) { target->popData(reply); },
                                            lifeOf(target)),
                           nullptr);
}

// ---- play-all and the context menu instead of acting

Value BVMenu::playAllAction(const Value& item) const {
    // Playing a track together with the others of its list needs a server that offers both context
    // menus and this command, and a player set to do so; otherwise there is no entry.
    HVPlayer* player = currentPlayer();
    if (!serverCanContextMenu() || !menuServer()->canPlaytrackalbum() || !player || !player->playothertracks())
        return Value();
    Value play = findAction("play", item, std::nullopt);
    if (!play) return Value();
    Value params = play["params"].isDictionary() ? play["params"].copy() : Value::dictionary();
    // The touched track is named by the row's item id unless the action already names one.
    if (!MenuValues::holdsValue(params, "touchToPlay")) params.setObject(params["item_id"], "touchToPlay");
    play.setObject(params, "params");
    return HVContextMenu::playAllCommand(play);
}

bool BVMenu::cancelItemplay(const Value& item) const {
    HVMenu* menu = menuList();
    Value base = menu ? actionsOf(menu->baseFields()) : Value();
    Value own = actionsOf(item);
    if (!own && !base) return false;
    // An "itemplay" row with a "more" action gets its menu whatever its main action would do.
    if (isString(item["style"], "itemplay") && hasAction(item, "more")) return true;
    Value primary;
    // The row's own do and go come first, then the list's, and the play actions last; the first
    // one present stands for what a tap would do.
    for (const Value& candidate : {own["do"], own["go"], base["do"], base["go"], own["play"], base["play"]}) {
        if (candidate && !candidate.isNull()) {
            primary = candidate;
            break;
        }
    }
    Value cmd = primary["cmd"];
    // A tap counts as playing if it leads to the now-playing screen or its command holds the word
    // "play". Such a tap is replaced by the menu when there is a play action to offer there, or
    // when party mode blocks playing.
    bool playLike = isString(item["nextWindow"], "nowPlaying") || isString(primary["nextWindow"], "nowPlaying") ||
                    (cmd.isArray() && cmd.containsObject(Value("play"))) || isString(primary["params"]["cmd"], "play");
    return playLike && (hasAction(item, "play") || BVSPartyMode::blockPlay());
}

// ---- the context menu of a row

void BVMenu::contextMenu(const IndexPath& path, bool enforce) { createContextMenu(itemAt(path), path, enforce); }

void BVMenu::createContextMenu(const Value& item, const std::optional<IndexPath>& path, bool enforce) {
    if (!item.isDictionary()) return;
    bool canContext = serverCanContextMenu();
    // The server's own menu, "more", is preferred. Resolving without a path means that an action
    // still waiting for typed text counts as missing.
    Value action = findAction("more", item, std::nullopt);
    bool generated = !canContext;
    if (action) {
        if (canContext) {
            Value params = action["params"].isDictionary() ? action["params"].copy() : Value::dictionary();
            params.setObject("1", "xmlBrowseInterimCM");
            action.setObject(params, "params");
        }
    } else {
        action = findAction("play-hold", item, std::nullopt);
        // On a server with context menus, a row with neither "more" nor "play-hold" gets no menu
        // from an ordinary request. An enforced one goes on and builds it from the play actions.
        if (canContext && !action && !enforce) return;
        generated = true;
    }
    // A server's menu is opened as it is only if the server can make one, the row has "more" and
    // the caller did not enforce; in the other cases the menu is put together here.
    generated = generated || enforce;
    std::string title = getItemTitle(item);
    std::shared_ptr<BVContextMenu> menu;
    if (!generated) {
        menu = BVContextMenu::initWithTitle(Value(), title, action, item["window"], Value());
    } else {
        Value actions = Value::dictionaryWithCapacity(3);
        for (const char* name : {"play", "add", "add-hold"})
            if (Value found = findAction(name, item, std::nullopt)) actions.setObject(found, name);
        // The copied row carries just the resolved play, add and add-hold actions in place of its
        // own. With none of them and no action to ask the server with, there is nothing to show.
        Value copy = item.copy();
        copy.setObject(actions, "actions");
        if (actions.count() == 0 && !action) return;
        menu = action ? BVContextMenu::initLegacyMenuWithTitle(Value(), title, action, copy)
                      : BVContextMenu::initGeneratedMenuWithTitle(Value(), title, copy);
    }
    if (isString(item["style"], "itemplay") || isString(action["params"]["style"], "itemplay") || hasValidURL(item))
        addCustomItemsFor(*menu, item, action);
    if (isModal()) menu->setIsModal(true);
    showContextMenu(menu, path);
}

Value BVMenu::jiveMode4PlayMode(const std::string& mode) {
    // "insert" corresponds to the long press on add, and a mode not listed gives an empty Value.
    if (mode == "load") return Value("play");
    if (mode == "add") return Value("add");
    if (mode == "insert") return Value("add-hold");
    return Value();
}

// The row's queued link check records a playable link as a string; a
// synchronous check is never made here.
bool BVMenu::hasValidURL(const Value& item) { return item["executeURL"].isString(); }

// The slot is shared by the whole class, so one opener serves every menu screen.
Registration BVMenu::setWebPageOpener(WebPageOpener opener) { return webPageOpener().install(std::move(opener)); }

}  // namespace hv
