#pragma once

#include <string>

#include "Platform/Foundation/Value.h"
#include "tests/support/FakeLibraryQueries.h"

namespace hv {

// A level of one of the server's feeds (the global search) asked for as a
// menu, [<feed>, "items", start, size, "menu:...", ...], in the shape of the
// server's feed replies (jsonrpc-globalsearch-items.json).
class FakeFeedMenu {
public:
    // A player's command that a row completes with its dictionary named by
    // `itemsParams`.
    static Value defaultAction(Value cmd, Value params, const char* itemsParams);
    // The defaults every level of the feed carries, as captured for the
    // global search: "go" and "more" ask for the feed's items, "play",
    // "add" and "add-hold" its "playlist play|add|insert", each with
    // {"menu": <feed>} completed by the row's "params"; "playControl" asks
    // again with the request's own words.
    static Value base(const FakeLibraryRequest& request, const std::string& feed);
    // The page of the rows asked for ("item_loop", absent when empty), with
    // "count", "offset", "title", "window" {"windowStyle": "text_list"} and
    // {"actions": base} as "base".
    static Value level(const FakeLibraryRequest& request, const Value& rows, const std::string& title, Value base);
};

}  // namespace hv
