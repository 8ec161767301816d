#pragma once

#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

class FakeMusicServer;

// The menu protocol of the fake music server, scripted on its command table:
// menu queries ("menu", "contextmenu" and any other menu command) answered
// with reply data and paged by their start and size words as the real server
// does, and pushes on the clients' "menustatus" subscriptions. The replies
// come from tests/data (menu-replies.json, jsonrpc-menu-direct.json,
// jsonrpc-contextmenu-menu-album.json). Any thread, as the server's own
// methods.
class FakeMenus {
public:
    explicit FakeMenus(FakeMusicServer& server) : server_(server) {}

    // Commands that begin with the words answer this data (a reply's "data":
    // "count", "item_loop", "title", "window", "base", "error", ...), their
    // "item_loop" cut to the page asked for and "offset" set.
    void serveMenu(const std::vector<std::string>& words, const Value& data);
    // A player's ["menu", start, size] answers these main-menu entries as
    // "direct:1" does (empty: no entries, as the real reply without it).
    void serveHomeMenu(const Value& entries);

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
