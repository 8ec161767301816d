#pragma once

#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "tests/support/FakeCommandTable.h"

namespace hv {

class FakeMusicServer;

// The menu protocol of the fake music server, scripted on its command table
// (the library's own menu levels are FakeLibraryMenus.h):
// menu queries ("menu", "contextmenu" and any other menu command) answered
// with reply data and paged by their start and size words as the real server
// does, and pushes on the clients' "menustatus" subscriptions. The replies
// come from tests/data (menu-replies.json, jsonrpc-menu-direct.json,
// jsonrpc-contextmenu-menu-album.json, recent-searches/first-search.json). Any thread, as the server's own
// methods.
class FakeMenus {
public:
    explicit FakeMenus(FakeMusicServer& server) : server_(server) {}

    // The page of the menu data (JSON text) the command asks for by its
    // start and size words after the first wordCount: its "item_loop" cut
    // to the page, "offset" set, "count" the whole menu's when the data has
    // none.
    static Value pageOf(const std::string& dataText, const FakeCommand& command, size_t wordCount);

    // Commands that begin with the words answer this data (a reply's "data":
    // "count", "item_loop", "title", "window", "base", "error", ...), their
    // "item_loop" cut to the page asked for and "offset" set; a context menu
    // or global search asked without a player is refused, as the library's.
    void serveMenu(const std::vector<std::string>& words, const Value& data);
    // A player's ["menu", start, size] answers these main-menu entries as
    // "direct:1" does (empty: no entries, as the real reply without it).
    void serveHomeMenu(const Value& entries);
    // The main menu as the server keeps it (the "item_loop" of
    // jsonrpc-menu-direct.json): a player's ["menu", start, size,
    // "direct:1"] answers its page; without "direct:1" the reply is {} and
    // the whole menu follows, after the reply, as ["menustatus", entries,
    // "add", player] on each of the player's "menustatus" subscriptions.
    // Without a player the command is not dispatchable. Each entry's
    // "icon" path ("html/images/artists.png") answers a PNG at "/<path>".
    void serveMainMenu(const Value& entries);

    // A menu of control rows: the captured main menu's choices ("Repeat",
    // "Shuffle") and text input ("Squeezebox Name"), taken from its entries
    // (the "item_loop" of jsonrpc-menu-direct.json), then a slider
    // ("Bass", -23..23, its value under "valtag" "value"), a switch
    // ("Alarms", "checkbox" 1, "on" and "off" actions), a time input
    // ("Alarm Time", "_inputStyle" "time", 07:00 as a number of seconds,
    // sent under "time") and a text area, each keyed as a real server keys
    // them.
    static Value controlItems(const Value& mainMenuEntries);
    // The main-menu entry a server with the podcast plug-in pushes:
    // {"id": "podcast", "node": "home", "text": "Podcasts", "weight": 45,
    // "actions": {"go": {"cmd": ["podcast", "items"], "player": 0,
    // "params": {"menu": "podcast"}}}}; FakePlugin::podcasts() answers it.
    static Value podcastEntry();
    // The entries a server adds to a player's home menu when it keeps the
    // first search of its run: "Recent Searches" under "home"
    // (homeSearchRecent) and under "myMusicSearch" (myMusicSearchRecent),
    // as recent-searches/first-search.json recorded their push.
    static Value recentSearchesEntries();
    // Commands that begin with the words answer the control rows; the
    // commands their actions send ("mixer bass", "alarm ...") answer {}.
    void serveControlMenu(const std::vector<std::string>& words, const Value& mainMenuEntries);

    // Pushes ["menustatus", entries, operation, player id] to each client
    // subscribed to the player's menu status; how many were pushed.
    int pushMenuStatus(const std::string& playerId, const Value& entries, const std::string& operation);
    // The players whose menu status some client is subscribed to.
    std::vector<std::string> menuStatusPlayers() const;
    // How many main-menu queries ("menu") came for the player ("" any).
    int menuQueries(const std::string& playerId = "") const;

private:
    FakeMusicServer& server_;
};

}  // namespace hv
