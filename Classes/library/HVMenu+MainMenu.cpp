// The class side of HVMenu: the main-menu tree, its listeners and icons, and
// the main menu that keeps the tree current through the server's menu
// status channel.
#include <algorithm>
#include <map>

#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVMenu.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/OwnMenuEntries.h"
#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

constexpr const char* kMenuStatusChannel = "/slim/menustatus";
constexpr size_t kTreeCapacity = 100;
constexpr size_t kWaitingIconsCapacity = 10;

// Server entries that belong under the player's settings.
const std::map<std::string, std::string>& relocations() {
    // The table is allocated on first use and never freed, so no destructor runs at program exit
    // while something may still look an id up.
    static const auto* table = new std::map<std::string, std::string>{
        {"settingsAlarm", "settingsPlayer"},          {"settingsSleep", "settingsPlayer"},
        {"settingsPlayerNameChange", "settingsPlayer"}, {"audioscrobbler", "settingsPlayer"},
        {"squeezeboxDisplaySettings", "settingsPlayer"}, {"playerDisplaySettings", "settingsPlayer"},
        {"pluginOtherPlayers", "settingsPlayer"},     {"pluginSwitchPlayer", "settingsPlayer"},
        {"digitalinput", "settingsPlayer"},
    };
    return *table;
}

// What the class side listens to: the current server changing (tree and
// main menu start over) and menu icons arriving from the artwork service.
struct MenuClassWatch : ServerAnnounce, ListListener {
    void notifyServerChange(const Notification&) override { HVMenu::notifyServerChangeOfClass(); }
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& key) override {
        HVMenu::menuIconLoaded(image, row, key);
    }
};

// One instance holds all that the class side shares: the tree, who listens to it, and the icons
// still awaited. It outlives the main menu, which is replaced when the server changes.
struct MenuClassState {
    // Maps an entry's id, as text, to its dictionary. It may be null; tree() makes it on first
    // use.
    Value tree;
    HVBaseList::Listeners listeners;
    // Node lists passed to notifyMenus and not yet delivered, in call order.
    std::vector<Value> announcements;
    std::unique_ptr<DeferEvent> announcer;
    std::shared_ptr<HVMenu> master;
    MenuClassWatch watch;
    Registration serverChange;
    Registration artwork;
    // Maps the absolute URL of an icon to the array of entries that asked for it while it was not
    // at hand.
    Value waitingIcons = Value::dictionaryWithCapacity(kWaitingIconsCapacity);
};

MenuClassState& classState() {
    static auto* state = new MenuClassState;
    return *state;
}

Value& tree() {
    Value& all = classState().tree;
    if (!all) all = Value::dictionaryWithCapacity(kTreeCapacity);
    return all;
}

int itemType(const Value& entry) { return intForKey(entry, "HovraItemType"); }

// A null item is passed over, so callers can hand in the result of removeMenuItem, or a missing
// node, without testing it first.
void addOnce(Value& list, const Value& item) {
    if (item && !list.containsObject(item)) list.addObject(item);
}

// The list is swapped out before the listeners run: an announcement made by a listener lands in
// the emptied list and waits for its own turn, instead of growing the vector that is being walked.
void deliverAnnouncements() {
    auto& state = classState();
    std::vector<Value> due;
    due.swap(state.announcements);
    for (const Value& nodes : due)
        state.listeners.announce(ListEventMenuChanged,
                                 [&](ListListener* listener) { listener->announceMenuChanged(nodes); });
}

}  // namespace

// ---- the tree

const Value& HVMenu::allMenus() { return tree(); }

HVBaseList::Listeners& HVMenu::menuListeners() { return classState().listeners; }

// Returns true when the entry was taken, which tells menucmd_add to announce its node. False means
// that the server's ignore list names it, that it has no id, or that an entry of higher type holds
// the id already.
bool HVMenu::addMenuItem(const Value& entry, bool replace) {
    if (!entry.isDictionary()) return false;
    Value item = entry;
    std::string id = item.objectForKey("id").stringValue();
    HVServer* server = HVServer::currentServer();
    if (server && server->menuItemIgnoreList().containsObject(Value(id))) return false;
    // The move comes before the server's own adjustments, so updateNodeforHovra already sees the
    // new node. An entry "settingsSleep" ends up under "settingsPlayer" whatever node it came
    // with.
    if (auto moved = relocations().find(id); moved != relocations().end()) item.setObject(moved->second, "node");
    if (server) {
        // A nonzero result hands the entry over to OwnMenuEntries and nothing is stored here.
        // Entries that are already of type MenuItemOwn go on into the tree.
        int ownItems = server->menuItemReplaceHovra(id);
        if (ownItems && itemType(item) != MenuItemOwn) {
            OwnMenuEntries::enter(ownItems, item);
            return true;
        }
        server->updateNodeforHovra(item);
    }
    // The flag "nodeItems" follows from the children present now, whatever the entry brought
    // along. A node that arrives after its children is therefore visible at once; one that arrives
    // before them gets the flag further down, with its first child.
    if (item.objectForKey("isANode")) {
        if (menuForNodes({id}).count() > 0) {
            item.setObject("1", "nodeItems");
        } else {
            item.removeObjectForKey(Value("nodeItems"));
        }
    }
    if (!item.objectForKey("weight")) item.setObject(kDefaultWeight, "weight");
    if (!item.objectForKey("id")) return false;
    Value& all = tree();
    Value old = all.objectForKey(id);
    // A new id, the very same entry, or a forced replacement is stored whole. Otherwise the two
    // entries are merged below, provided the type of the old one does not rank higher.
    if (!old || old.isIdenticalTo(item) || replace) {
        all.setObject(item, Value(id));
        // Only a new id can give a parent its first child, so a replacement ends here.
        if (old) return true;
        Value parent = all.objectForKey(item.objectForKey("node").stringValue());
        if (parent && !parent.objectForKey("nodeItems")) {
            // The parent has just become visible in its own node.
            parent.setObject("1", "nodeItems");
            // The caller announces the entry's own node. The parent's row sits one level higher
            // and now passes the filter in menuForNodes, so the menu showing that level has to be
            // told as well.
            if (Value grandparent = parent.objectForKey("node")) notifyMenus(Value::array({grandparent}));
        }
        return true;
    }
    // An own entry is never overwritten by a server entry.
    if (itemType(old) > itemType(item)) return false;
    // Keys of the new entry overwrite the old ones, and keys that it lacks stay as they were.
    old.addEntriesFromDictionary(item);
    return true;
}

// Returns the node the removed entry stood under, for the caller to announce, or an empty Value
// when nothing was removed. Just the "id" of the argument is read, so a dictionary with nothing
// else in it will do. Own entries go only when enforce is set.
Value HVMenu::removeMenuItem(const Value& entry, bool enforce) {
    Value id = entry.isDictionary() ? entry.objectForKey("id") : Value();
    if (!id) return Value();
    Value key(id.stringValue());
    Value found = tree().objectForKey(key);
    if (!found || (itemType(found) == MenuItemOwn && !enforce)) return Value();
    tree().removeObjectForKey(key);
    return found.objectForKey("node");
}

// Collects the visible entries of the given nodes: those hidden by BVSPartyMode and nodes without
// children are left out. The test of a node's children in addMenuItem uses this too, so a node
// whose children are all hidden counts as empty there.
Value HVMenu::menuForNodes(const std::vector<std::string>& nodes) {
    Value hidden = BVSPartyMode::ignoreItems();
    std::vector<Value> found;
    for (const auto& [id, entry] : tree().entries()) {
        if (hidden.objectForKey(id)) continue;
        if (entry.objectForKey("isANode") && !entry.objectForKey("nodeItems")) continue;
        Value node = entry.objectForKey("node");
        if (node.isString() && std::find(nodes.begin(), nodes.end(), node.string()) != nodes.end())
            found.push_back(entry);
    }
    // Rows are grouped by node name and ordered by weight inside each group; the stable sort keeps
    // tree order for equal weights. Weights compare as numbers, so 9 comes before 10 even when
    // they arrive as text.
    std::stable_sort(found.begin(), found.end(), [](const Value& a, const Value& b) {
        std::string nodeA = a.objectForKey("node").stringValue(), nodeB = b.objectForKey("node").stringValue();
        if (nodeA != nodeB) return nodeA < nodeB;
        return a.objectForKey("weight").doubleValue() < b.objectForKey("weight").doubleValue();
    });
    return Value::arrayOf(std::move(found));
}

// A listener never runs inside a tree update: each announcement reaches the
// listeners registered then, on the next turn.
void HVMenu::notifyMenus(const Value& nodes) {
    auto& state = classState();
    if (!state.announcer) state.announcer = std::make_unique<DeferEvent>(deliverAnnouncements, RunLoop::main());
    // Several calls within one turn queue up and go out together in call order. A run that finds
    // the list empty announces nothing.
    state.announcements.push_back(nodes);
    state.announcer->schedule();
}

// ---- icons

std::shared_ptr<Image> HVMenu::loadArtwork4Item(const Value& entry) {
    // Returns the icon if it is at hand. Otherwise the entry is put on the waiting list and null
    // is returned; menuIconLoaded later announces the entry's node. That is why an entry without a
    // node is turned away here.
    Value icon = entry.isDictionary() ? entry.objectForKey("menuIcon") : Value();
    if (!icon.isString() || !entry.objectForKey("node")) return nullptr;
    auto& state = classState();
    if (!state.artwork.isHeld())
        state.artwork = HVAlbums::catalogue().listeners().registerNotifier(&state.watch, ListEventImageLoaded);
    HVServer* server = HVServer::currentServer();
    std::optional<URL> url = server ? URL::create(icon.str(), server->baseURL()) : std::nullopt;
    if (!url) return nullptr;
    // The absolute URL serves both as the artwork key and as the waiting key, and menuIconLoaded
    // looks up the same text when the image arrives.
    Value key(url->absoluteString());
    if (auto image = HVAlbums::getArtworkWithIDorURL(key, true, false, false)) return image;
    // Entries that share an icon wait in one array, so a single arrival serves them all.
    Value waiting = state.waitingIcons.objectForKey(key);
    if (!waiting) {
        waiting = Value::array();
        state.waitingIcons.setObject(waiting, key);
    }
    waiting.insertObject(entry, 0);
    return nullptr;
}

void HVMenu::menuIconLoaded(const std::shared_ptr<Image>&, int row, const Value& key) {
    // Announcements for a numbered row belong to other lists; menu icons are taken with row -1 and
    // a text key.
    if (row != -1 || !key.isString()) return;
    auto& state = classState();
    Value waiting = state.waitingIcons.objectForKey(key);
    if (!waiting) return;
    // Taken off the list before the entries are walked, so a later request for this icon starts a
    // fresh array.
    state.waitingIcons.removeObjectForKey(key);
    Value changed = Value::array();
    for (const Value& entry : waiting.items()) {
        Value node = entry.objectForKey("node");
        if (!node) continue;
        OwnMenuEntries::invalidateIcon(entry.objectForKey("id"));
        // Ten entries under one node still give one node in the announcement.
        addOnce(changed, node);
    }
    if (changed.count()) notifyMenus(changed);
}

// ---- the main menu

std::shared_ptr<HVMenu> HVMenu::menusMaster() {
    // The main menu is stored before initMain runs, so a nested call finds it and does not make a
    // second one. The server registration belongs to the class watch, not to the menu, so it is
    // made once and survives each replacement.
    auto& state = classState();
    if (!state.master) {
        state.master.reset(new HVMenu());
        state.master->initMain();
        if (!state.serverChange.isHeld())
            state.serverChange = HVServer::registerServerNotifier(&state.watch, HVServer::EventCurrentServerChanged);
    }
    return state.master;
}

void HVMenu::initMain() {
    setOwner(Value(), SortNodeWeight, nullptr, nullptr);
    rows() = Value::arrayWithCapacity(kMainCapacity);
    setNewRequest(true);
    // Registered before the stream's state is read: if the stream is not subscribed yet,
    // notifyServerStreamConnected starts the subscription later.
    streamConnected_ = HVServer::registerServerNotifier(this, HVServer::EventServerStreamConnected);
    HVServer* server = HVServer::currentServer();
    HVNotificationStream* stream = server ? server->notificationStream() : nullptr;
    if (stream && stream->sState() == HVNotificationStream::StateSubscribed) subscribeMainMenu();
}

void HVMenu::notifyServerChangeOfClass() {
    auto& state = classState();
    if (state.master) {
        // It may be the caller (its second check re-opens the stream).
        state.master->forgetSubscription();
        // Keeps the old menu alive past this call, so that a method of it further up the call
        // stack does not return into a destroyed object.
        DeferredRelease::onMainLoop().keep(state.master);
        state.master.reset();
    }
    // The tree is emptied before the new main menu is made, since that one may subscribe at once
    // and must start without entries of the old server.
    tree().removeAllObjects();
    notifyMenus(Value());
    menusMaster();
}

void HVMenu::resetClassStateForTesting() {
    auto& state = classState();
    // Detached explicitly, because dropping this reference does not destroy the menu while someone
    // else holds it.
    if (state.master) state.master->forgetSubscription();
    state.master.reset();
    state.tree = Value();
    state.listeners.clear();
    state.announcements.clear();
    state.announcer.reset();
    state.serverChange.reset();
    state.artwork.reset();
    state.waitingIcons.removeAllObjects();
}

// A new subscription starts without the timers of the one before it.
void HVMenu::subscribeMainMenu() {
    subscribeTimer_.cancel();
    queryTimer_.cancel();
    checkTimer_.cancel();
    HVServer* server = HVServer::currentServer();
    HVPlayer* player = HVPlayer::currentPlayer();
    // A missing server counts as -1, like a request that could not be made, so both end in the
    // retry timer below.
    int messageId = server ? server->requestCometSubscription(
                                 Value::array({"menustatus"}), kMenuStatusChannel, player, this,
                                 HV_SELECTOR(this, HVMenu, popMainList), HV_SELECTOR(this, HVMenu, doMenuStatus),
                                 HV_SELECTOR(this, HVMenu, retrySubscribeMainMenu))
                           : -1;
    if (messageId < 0) {
        subscribeTimer_.schedule(kSubscribeRetryDelay);
        return;
    }
    // Weak references remember whom the subscription was made with. The later clean-up reaches
    // that server and player even when others have become current, and does not keep them alive.
    subscribedServer_ = server->weak_from_this();
    currentMenuPlayer_ = player ? player->weak_from_this() : std::weak_ptr<HVPlayer>();
    // Without a player the subscription stands, but resubscribeMainMenu then has no old player's
    // entries to remove.
    subscribed_ = player != nullptr;
    if (!playerChange_.isHeld()) playerChange_ = HVPlayer::registerPlayerNotifier(this, PlayerEventChange);
    notifyMenus(Value::array({"settings", "extras"}));
    // menucmd_add sets this once entries arrive; the timer looks at it to tell whether the
    // subscription brought any.
    found_ = false;
    checkTimer_.schedule(kFirstCheckDelay);
}

void HVMenu::unSubscribeMainMenu() {
    // Unlike forgetSubscription this keeps the player and stream registrations, as the same menu
    // is about to subscribe again.
    if (auto server = subscribedServer_.lock()) {
        server->unsubscribeCometSubscription(Value::array({"menustatus"}), kMenuStatusChannel, currentMenuPlayer(),
                                             this);
        // Also when the stream could not carry the request.
        if (HVNotificationStream* stream = server->notificationStream()) stream->removeNotifiersForTarget(this);
    }
    currentMenuPlayer_.reset();
    subscribed_ = false;
}

// Whatever it registered goes, wherever it registered it.
void HVMenu::forgetSubscription() {
    // Sends nothing to the server. The destructor calls this for every kind of menu, so it must
    // also work when nothing was ever subscribed: the weak pointer then locks to null. Calling it
    // twice does no harm.
    subscribeTimer_.cancel();
    queryTimer_.cancel();
    checkTimer_.cancel();
    playerChange_.reset();
    streamConnected_.reset();
    if (auto server = subscribedServer_.lock()) {
        if (HVNotificationStream* stream = server->notificationStream()) stream->removeNotifiersForTarget(this);
    }
    subscribedServer_.reset();
    currentMenuPlayer_.reset();
    subscribed_ = false;
}

void HVMenu::doMenuStatus(const Value&, HVPlayer*) { sendMenuQuery(); }

void HVMenu::sendMenuQuery() {
    // The reply goes to popMainListAsQuery because it carries its entries under "item_loop", not
    // in the array form of a status message. A request that could not be made is tried again by
    // the timer.
    HVServer* server = HVServer::currentServer();
    int messageId = server ? server->requestCometCMD(Value::array({"menu", 0, 100}), HVPlayer::currentPlayer(), this,
                                                     HV_SELECTOR(this, HVMenu, popMainListAsQuery), nullptr, nullptr)
                           : -1;
    if (messageId < 0) queryTimer_.schedule(kQueryRetryDelay);
}

void HVMenu::retrySubscribeMainMenu(const std::string& text, HVJSONRPCRequest*) {
    // "[LIST]" is the paged-list layer's final word.
    if (text.rfind("[LIST]", 0) == 0) return;
    subscribeTimer_.schedule(kSubscriptionErrorDelay);
}

// Works in two stages while no entries have come for the player. The first asks for the menu
// directly, sets reload_ and checks again later; the second opens the stream anew and announces a
// server change, which makes notifyServerChangeOfClass replace this very menu. Nothing may follow
// that announcement here.
void HVMenu::_checkMainMenuFound() {
    HVPlayer* player = currentMenuPlayer();
    if (found_ || !player) {
        reload_ = false;
        return;
    }
    HVLog("HVMenu: re-subscribing for menustatus on Player %s, Reload: %d", logSafe(player->name()).c_str(),
          int(reload_));
    if (!reload_) {
        reload_ = true;
        sendMenuQuery();
        checkTimer_.schedule(kSecondCheckDelay);
        return;
    }
    reload_ = false;
    HVServer* server = HVServer::currentServer();
    if (!server) return;
    if (HVNotificationStream* stream = server->notificationStream()) stream->createStream(false);
    // Every view reloads, and the main menu is made again.
    HVServer::launchNotifications(HVServer::EventCurrentServerChanged, server, server);
}

void HVMenu::popMainList(const Value& message) {
    setFailedBefore(false);
    // The expected form is ["menustatus", entries, operation], possibly with more behind it, hence
    // at least three elements. Anything else is reported through popError.
    Value data = message.isDictionary() ? message.objectForKey("data") : Value();
    if (!data.isArray() || data.count() <= 2 || !data.objectAtIndex(0).isString() ||
        data.objectAtIndex(0).string() != "menustatus") {
        popError("", nullptr);
        return;
    }
    std::string operation = data.objectAtIndex(2).stringValue();
    if (operation == "add") {
        menucmd_add(data);
    } else if (operation == "remove") {
        menucmd_remove(data);
    } else {
        popError("", nullptr);
    }
}

void HVMenu::popMainListAsQuery(const Value& message) {
    Value data = message.isDictionary() ? message.objectForKey("data") : Value();
    Value entries = data.isDictionary() ? arrayForKey(data, "item_loop") : Value();
    if (!entries) {
        popError("", nullptr);
        return;
    }
    // Wrapped so that the entries sit at index 1, where menucmd_add looks for them; index 0 is not
    // read there.
    menucmd_add(Value::array({Value::null(), entries}));
}

void HVMenu::menucmd_add(const Value& data) {
    if (!data.isArray() || data.count() < 2 || !data.objectAtIndex(1).isArray()) return;
    // An empty list counts as an answer too, and ends the checks of _checkMainMenuFound.
    found_ = true;
    Value changed = Value::array();
    for (const Value& entry : data.objectAtIndex(1).items()) {
        if (!entry.isDictionary()) continue;
        Value item = entry;
        // The type is set here whatever the entry says, so that addMenuItem can rank it against an
        // own entry with the same id.
        item.setObject(int(item.objectForKey("isANode") ? MenuItemServerNode : MenuItemServerEntry), "HovraItemType");
        if (addMenuItem(item, false)) addOnce(changed, item.objectForKey("node"));
    }
    if (changed.count()) notifyMenus(changed);
}

void HVMenu::menucmd_remove(const Value& data) {
    if (!data.isArray() || data.count() < 2) return;
    Value changed = Value::array();
    for (const Value& entry : data.objectAtIndex(1).items())
        if (entry.isDictionary()) addOnce(changed, removeMenuItem(entry));
    if (changed.count()) notifyMenus(changed);
}

void HVMenu::notifyServerStreamConnected(const Notification& notification) {
    // Streams of other servers report here as well; only the current one starts a subscription.
    auto* server = notification.objectAs<HVServer>();
    if (server && server == HVServer::currentServer()) subscribeTimer_.schedule(kStreamConnectedDelay);
}

// The server entries were the old player's; the system's own stay.
void HVMenu::resubscribeMainMenu() {
    if (subscribed_) {
        // Comes first, while currentMenuPlayer_ still names the old player whose subscription has
        // to end.
        unSubscribeMainMenu();
        Value changed = Value::array();
        // Walks the list of keys and not the tree, as the tree shrinks with each removal.
        for (const Value& id : tree().allKeys()) addOnce(changed, removeMenuItem(Value::dictionary({{"id", id}})));
        if (changed.count()) notifyMenus(changed);
    }
    queryTimer_.cancel();
    checkTimer_.cancel();
    // subscribeMainMenu reads the current player when the timer fires, so the player chosen by
    // then is the one subscribed.
    subscribeTimer_.schedule(kPlayerChangeDelay);
}

}  // namespace hv
