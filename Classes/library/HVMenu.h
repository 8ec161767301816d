#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/library/HVTrackList.h"
#include "Classes/server/HVPlayer.h"
#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class Image;

// The kinds of main-menu entries ("HovraItemType" of a MenuItem).
enum MenuItemType : int {
    MenuItemServerNode = 2,
    MenuItemServerEntry = 8,
    MenuItemOwn = 128,
    MenuItemOwnModal = 256,
};

// A menu the server defines: each row a MenuItem (a dictionary as the server
// sent it, enriched here) that says how it is shown and what selecting it
// does. The first page decides the layout (title, window and base fields,
// letter index or numbered chunks, images); every page is cleaned (rows that
// are no dictionary, the server's copies of merged tree entries) and its
// count corrected, so the table never waits for rows that will not come.
// A reply without entries becomes a one-row error page.
//
// The class side is the main-menu tree: every entry the server's menu status
// channel announces for the current player, with the system's own entries,
// keyed by "id"; and the main menu (menusMaster) that holds the subscription.
// Main thread only.
class HVMenu : public HVTrackList, public PlayerAnnounce {
public:
    using IndexSet = std::set<int>;
    static constexpr int kDefaultWeight = 9999;
    static constexpr int kMainCapacity = 50;
    // Main-menu timers.
    static constexpr TimeInterval kPlayerChangeDelay = 0.1;
    static constexpr TimeInterval kSubscribeRetryDelay = 1.0;
    static constexpr TimeInterval kStreamConnectedDelay = 2.0;
    static constexpr TimeInterval kQueryRetryDelay = 5.0;
    static constexpr TimeInterval kSubscriptionErrorDelay = 5.0;
    static constexpr TimeInterval kFirstCheckDelay = 10.0;
    static constexpr TimeInterval kSecondCheckDelay = 15.0;

    // A server menu loaded from the query {"cmd": [...], "params": {...}};
    // a node id gives the tree entries merged into its top.
    template <class Menu = HVMenu>
    static std::shared_ptr<Menu> initWithCommand(const Value& command, const std::string& nodeId, int sort,
                                                 const void* target, ListAction action, int capacity) {
        std::shared_ptr<Menu> menu(new Menu());
        menu->beginCommand(command, nodeId, sort, target, std::move(action), capacity);
        return menu;
    }
    // A menu from a reply received earlier; the owner hears it on the next turn.
    template <class Menu = HVMenu>
    static std::shared_ptr<Menu> initWithData(const Value& data, int sort, const void* target, ListAction action,
                                              int capacity) {
        std::shared_ptr<Menu> menu(new Menu());
        menu->beginData(data, sort, target, std::move(action), capacity);
        return menu;
    }
    // The tree's entries under the nodes (an array of ids or one id), kept
    // current as the tree changes.
    static std::shared_ptr<HVMenu> initWithNodes(const Value& nodes, const void* target, ListAction action);
    ~HVMenu() override;

    // ---- the menu's fields
    const Value& baseFields() const { return base_; }
    const Value& windowFields() const { return winFields_; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    const Value& cmd() const { return cmd_; }
    void setCmd(const Value& command) { cmd_ = command; }
    bool isModal() const { return isModal_; }
    bool isMenuStyle() const { return false; }
    bool isFullscreen() const { return isFullscreen_; }
    bool hasImages() const { return hasImages_; }
    bool isError() const { return isError_; }
    bool noIndex() const { return noIndex_; }
    int maxLines() const { return maxLines_; }
    const std::vector<std::string>& nodes() const { return nodes_; }
    void setNodes(std::vector<std::string> nodes) { nodes_ = std::move(nodes); }
    const std::vector<std::string>& customNodes() const { return customNodes_; }
    void setCustomNodes(std::vector<std::string> nodes) { customNodes_ = std::move(nodes); }
    const Value& customItems() const { return customItems_; }
    void setCustomItems(const Value& items) { customItems_ = items; }
    HVPlayer* currentMenuPlayer() const { return currentMenuPlayer_.lock().get(); }
    virtual int playableTracks() const { return 0; }
    // The section's plain rows (drawn as whole rows in the cover grid);
    // with offset the table shows one section of its own first. nullptr
    // outside the sections.
    const IndexSet* indexSet4Section(int section, bool offset) const;
    const std::vector<IndexSet>& imageIndex() const { return imageIndex_; }

    // ---- the list protocol
    Value cmdLoadDict() const override { return cmd_; }
    std::string loopIdentifier() const override { return "item_loop"; }
    void setIncrements() override { HVBaseList::setIncrements(); }
    std::vector<std::string> ignoredarticles() const override { return {}; }
    std::vector<std::string> indexArray() const override { return trackIndexArray(); }
    const std::vector<std::shared_ptr<HVIndexElement>>* metaIndex() const override { return nullptr; }
    void popCometdList(const Value& message, HVPlayer* player) override;
    void popList(const Value& reply) override;
    void popError(const std::string& text, HVJSONRPCRequest* request) override;
    void indexMake() override;
    // The layout decisions over a page's entries.
    virtual void analyzeList(const Value& entries);
    // Cleans a page's entries in place; the correction of its count.
    virtual int preprocessList(Value& entries);
    void processWindowFields(Value& data);
    void processBaseFields(Value& data);
    static void fixupDictCount(Value& data, int correction);
    // Merges the custom items into the first page; how many were added.
    int addCustomItems(Value& entries);
    // A node menu follows the tree.
    void announceMenuChanged(const Value& nodes) override;

    // ---- the main-menu tree (HVMenu+MainMenu.cpp)
    static std::shared_ptr<HVMenu> menusMaster();
    // Enters an entry: true when the tree changed or the entry was handed
    // on to the system's own entries.
    static bool addMenuItem(const Value& entry, bool replace);
    // The parent node id of the entry removed; nil for none. Own entries go
    // only when enforced.
    static Value removeMenuItem(const Value& entry, bool enforce = false);
    // The visible entries under the nodes, by node then weight.
    static Value menuForNodes(const std::vector<std::string>& nodes);
    static const Value& allMenus();
    // Tells the menu listeners on the next turn; nil: everything changed.
    static void notifyMenus(const Value& nodes);
    static HVBaseList::Listeners& menuListeners();
    // The entry's icon when cached; nil while it loads (its node is
    // announced when it arrives).
    static std::shared_ptr<Image> loadArtwork4Item(const Value& entry);
    static void menuIconLoaded(const std::shared_ptr<Image>& image, int row, const Value& key);
    // The current server changed: a new main menu and an empty tree.
    static void notifyServerChangeOfClass();
    static void resetClassStateForTesting();

    // ---- the main menu's subscription
    void subscribeMainMenu();
    void unSubscribeMainMenu();
    void doMenuStatus(const Value& ignored, HVPlayer* player);
    void retrySubscribeMainMenu(const std::string& text, HVJSONRPCRequest* request);
    void _checkMainMenuFound();
    void popMainList(const Value& message);
    void popMainListAsQuery(const Value& message);
    void menucmd_add(const Value& data);
    void menucmd_remove(const Value& data);
    void notifyServerStreamConnected(const Notification& notification) override;
    // A server menu loads again for the new current player; the main menu
    // subscribes for it.
    void announcePlayerChange(HVPlayer* player) override;

protected:
    friend class HVBaseList;
    HVMenu();
    void beginCommand(const Value& command, const std::string& nodeId, int sort, const void* target,
                      ListAction action, int capacity);
    void beginData(const Value& data, int sort, const void* target, ListAction action, int capacity);
    // Starts loading cmd() into an empty list of that capacity.
    void loadCommand(int capacity);
    // Shared by the subclasses that handle their pages in their own way.
    bool isFirstPage() const { return newRequest(); }
    // The analysis starts over: no images, not full-screen, indexed.
    void clearLayoutFlags();
    void setHasImages(bool images) { hasImages_ = images; }
    void raiseMaxLines(const Value& text);
    // The reply's "data", its title and window fields; nil (and the error
    // reported) when there is none.
    Value takeReplyData(const Value& message);
    // Hands the data to popList on the next turn.
    void deliverLater(const Value& data);
    // Every "\\n" of the text and the textarea becomes a line break.
    static void breakLines(Value& entry);
    static bool isPlainRow(const Value& entry);
    // A row with no text and nothing else to show or do (the server's [{}]
    // under a text area): no row is shown for it.
    static bool isBlankRow(const Value& entry);

private:
    void initMain();
    void fillFromNodes(int state);
    void doOnNextTurn(std::function<void()> work);
    Value errorPage(const Value& data);
    void shortListSections(int total, int loaded);
    void chunkSections(int total, int loaded);
    void letterWalk(int total, int loaded, bool serverIndexed);
    void sendMenuQuery();
    void forgetSubscription();
    void resubscribeMainMenu();

    Value base_;
    Value winFields_;
    Value cmd_;
    std::string title_;
    bool isModal_ = false;
    bool isFullscreen_ = false;
    bool hasImages_ = false;
    bool isError_ = false;
    bool noIndex_ = false;
    int maxLines_ = 0;
    std::vector<std::string> nodes_;
    std::vector<std::string> customNodes_;
    Value customItems_;
    std::vector<IndexSet> imageIndex_;
    // What the menu does on the next turn (its owner always hears later).
    std::function<void()> nextTurnWork_;
    DeferEvent nextTurn_;
    Registration menuListener_;
    // The current player's changes (a server menu's and the main menu's).
    Registration playerChange_;

    // The main menu's subscription: the player and server it was made for,
    // and its timers (each re-armed, never stacked).
    std::weak_ptr<HVPlayer> currentMenuPlayer_;
    std::weak_ptr<HVServer> subscribedServer_;
    bool subscribed_ = false;
    bool found_ = false;
    bool reload_ = false;
    Registration streamConnected_;
    TimerEvent subscribeTimer_;
    TimerEvent queryTimer_;
    TimerEvent checkTimer_;
};

}  // namespace hv
