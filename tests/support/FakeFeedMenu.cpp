/*
 * Builds the parts of a menu reply for a feed. defaultAction() makes one action, base() combines
 * several into the defaults for a level, and level() wraps such defaults together with the
 * requested page of rows. They keep no state, so a reply depends on the arguments alone.
 */
#include "tests/support/FakeFeedMenu.h"

#include <algorithm>

namespace hv {

Value FakeFeedMenu::defaultAction(Value cmd, Value params, const char* itemsParams) {
    return Value::dictionary(
        {{"cmd", std::move(cmd)}, {"params", std::move(params)}, {"player", 0}, {"itemsParams", itemsParams}});
}

Value FakeFeedMenu::base(const FakeLibraryRequest& request, const std::string& feed) {
    auto menu = [&] { return Value::dictionary({{"menu", feed}}); };
    auto playlist = [&](const char* verb) { return Value::array({feed, "playlist", verb}); };
    auto contextWindow = [] { return Value::dictionary({{"isContextMenu", 1}}); };
    // Built by hand because, unlike the actions from defaultAction(), it carries no "player".
    Value go = Value::dictionary({{"cmd", Value::array({feed, "items"})}, {"params", menu()}, {"itemsParams", "params"}});
    Value more = defaultAction(Value::array({feed, "items"}), menu(), "params");
    more.setObject(contextWindow(), "window");
    Value play = defaultAction(playlist("play"), menu(), "params");
    play.setObject("nowPlaying", "nextWindow");
    // Differs from "more" in two ways: its params are the request's echoed ones instead of the
    // menu, and a row completes it from "playControlParams".
    Value playControl = defaultAction(Value::array({feed, "items"}), request.echoedParams(), "playControlParams");
    playControl.setObject(contextWindow(), "window");
    return Value::dictionary({{"go", go},
                              {"add-hold", defaultAction(playlist("insert"), menu(), "params")},
                              {"add", defaultAction(playlist("add"), menu(), "params")},
                              {"play", play},
                              {"more", more},
                              {"playControl", playControl}});
}

Value FakeFeedMenu::level(const FakeLibraryRequest& request, const Value& rows, const std::string& title, Value base) {
    // "count" is the number of all rows, not of those on the page, and "offset" repeats the
    // requested start even when it lies past the end.
    Value reply = Value::dictionary({{"count", int(rows.count())},
                                     {"offset", int(request.start)},
                                     {"title", title},
                                     {"window", Value::dictionary({{"windowStyle", "text_list"}})},
                                     {"base", Value::dictionary({{"actions", std::move(base)}})}});
    // Clamping makes a start past the end give an empty page. With 25 rows, start 20 and size 10,
    // the page is rows 20 to 24; without a size it runs to the last row.
    size_t first = std::min(request.start, rows.count());
    size_t last = request.size ? std::min(rows.count(), first + *request.size) : rows.count();
    Value page = Value::array();
    for (size_t i = first; i < last; ++i) page.addObject(rows.objectAtIndex(i));
    if (page.count() > 0) reply.setObject(page, "item_loop");
    return reply;
}

}  // namespace hv
