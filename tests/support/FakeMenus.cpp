/*
 * Scripts a fake server's menu commands and pushes menu changes to subscribed clients. The serve
 * methods keep the menu as JSON text inside a handler on the server's command table; when a
 * command comes, the handler parses the text and pageOf cuts out the rows asked for. The main menu
 * can instead arrive as a push, which pushMenuStatus sends by the server's list of subscriptions.
 * An instance holds only a reference to the server, so it may be a temporary, while the server has
 * to outlive it.
 */
#include "tests/support/FakeMenus.h"

#include <algorithm>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "tests/support/FakeImages.h"
#include "tests/support/FakeLibraryQueries.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/TestData.h"

namespace hv {

namespace {

// An empty word gives 0, and so does one that is not a number, by std::atoi.
int wordAsInt(const FakeCommand& command, size_t index) {
    std::string word = command.word(index);
    return word.empty() ? 0 : std::atoi(word.c_str());
}

// The server's own icons are small; the size matters little to a test.
constexpr int MainMenuIconSide = 40;

// A request is [player, [word, word, ...]]. The first word must equal "menu", so "contextmenu"
// does not count.
bool isMenuQuery(const FakeBayeuxMessage& message) {
    Value request = message.message["data"]["request"];
    return request.objectAtIndex(1).objectAtIndex(0).stringValue() == "menu";
}

Value controlRowAction(std::initializer_list<Value> words, const Value& params = Value()) {
    Value action = Value::dictionary({{"player", 0}, {"cmd", Value::array(words)}});
    if (params) action.setObject(params, "params");
    return action;
}

// The copy is deep, so a change to it leaves the caller's menu alone. An id that is not found
// gives an empty Value, which controlItems skips.
Value capturedMenuEntry(const Value& entries, const std::string& id) {
    for (const Value& entry : entries.items())
        if (entry["id"].stringValue() == id) return entry.deepCopy();
    return Value();
}

}  // namespace

// The handler runs on the server's thread: it reads its own copy, parsed
// from the text kept.
Value FakeMenus::pageOf(const std::string& dataText, const FakeCommand& command, size_t wordCount) {
    Value data = JSONValue(dataText);
    Value entries = data["item_loop"];
    // Data without rows, such as an error or {}, goes back whole, with no "offset" or "count"
    // added.
    if (!entries.isArray()) return data;
    // With words {"menu"} wordCount is 1, so "menu 2 3" reads start 2 and size 3: of 10 entries it
    // gives rows 2, 3 and 4, "offset" 2 and "count" 10.
    int start = wordAsInt(command, wordCount);
    int size = wordAsInt(command, wordCount + 1);
    int total = int(entries.count());
    Value page = Value::array();
    // A start past the end or a size of 0 gives an empty page. A negative start reads from row 0,
    // though "offset" repeats it as sent.
    for (int row = std::max(start, 0); row < std::min(total, start + size); ++row)
        page.addObject(entries.objectAtIndex(size_t(row)));
    data.setObject(page, "item_loop");
    data.setObject(start, "offset");
    if (!data["count"]) data.setObject(total, "count");
    return data;
}

Value FakeMenus::podcastEntry() {
    Value go = Value::dictionary({{"cmd", Value::array({"podcast", "items"})},
                                  {"player", 0},
                                  {"params", Value::dictionary({{"menu", "podcast"}})}});
    return Value::dictionary({{"id", "podcast"},
                              {"node", "home"},
                              {"text", "Podcasts"},
                              {"weight", 45},
                              {"actions", Value::dictionary({{"go", go}})}});
}

Value FakeMenus::recentSearchesEntries() {
    // The last recorded reply holds the push as its first message. Its data has the form
    // pushMenuStatus sends, so the entries are the second element.
    Value pushed = readTestJSON("recent-searches/first-search.json").lastObject()["body"].objectAtIndex(0);
    return pushed["data"].objectAtIndex(1);
}

Value FakeMenus::controlItems(const Value& mainMenuEntries) {
    Value items = Value::array();
    // The rows follow the order of these ids, not that of the main menu.
    for (const char* id : {"settingsRepeat", "settingsShuffle", "settingsPlayerNameChange"})
        if (Value entry = capturedMenuEntry(mainMenuEntries, id)) items.addObject(entry);
    items.addObject(Value::dictionary(
        {{"text", "Bass"},
         {"id", "settingsBass"},
         {"slider", 1},
         {"min", -23},
         {"max", 23},
         {"initial", "0"},
         {"actions", Value::dictionary({{"do", controlRowAction({"mixer", "bass"},
                                                                      Value::dictionary({{"valtag", "value"}}))}})}}));
    items.addObject(Value::dictionary(
        {{"text", "Alarms"},
         {"id", "settingsAlarmsOnOff"},
         {"checkbox", 1},
         {"actions", Value::dictionary({{"on", controlRowAction({"alarm", "enableall"})},
                                        {"off", controlRowAction({"alarm", "disableall"})}})}}));
    // The start value is 7 × 3600 = 25200 seconds. "__TAGGEDINPUT__" marks where the client puts
    // the time entered.
    items.addObject(Value::dictionary(
        {{"text", "Alarm Time"},
         {"id", "alarmTime"},
         {"input", Value::dictionary({{"initialText", 25200}, {"_inputStyle", "time"}, {"len", 1}})},
         {"actions", Value::dictionary({{"do", controlRowAction({"alarm", "update"},
                                                                      Value::dictionary({{"id", "1"},
                                                                                         {"time", "__TAGGEDINPUT__"}}))}})}}));
    items.addObject(Value::dictionary(
        {{"textarea", "The alarm sounds at the time set above on the days chosen, at the volume of the player."}}));
    return items;
}

void FakeMenus::serveControlMenu(const std::vector<std::string>& words, const Value& mainMenuEntries) {
    // "alarm" alone covers "enableall", "disableall" and "update", since a script answers the
    // commands that begin with its words.
    for (std::vector<std::string> command : {std::vector<std::string>{"mixer", "bass"}, {"alarm"}})
        server_.scriptCommand(command, Value::dictionary());
    Value items = controlItems(mainMenuEntries);
    serveMenu(words, Value::dictionary({{"count", int(items.count())}, {"item_loop", items}}));
}

void FakeMenus::serveMenu(const std::vector<std::string>& words, const Value& data) {
    // The text is fixed here, so later changes to the caller's data do not reach the replies.
    std::string text = JSONRepresentation(data).value_or("{}");
    size_t wordCount = words.size();
    server_.scriptCommand(words, [text, wordCount](const FakeCommand& command) {
        auto query = FakeLibraryRequest::read(command);
        // Refused only when the command names no player and the library counts it as one for a
        // player; a command that does not read as a library request gets its page.
        if (command.playerId.empty() && query && FakeLibraryQueries::isForAPlayer(query->command))
            return FakeReply::missingClient();
        return FakeReply::result(pageOf(text, command, wordCount));
    });
}

void FakeMenus::serveHomeMenu(const Value& entries) {
    Value data = Value::dictionary();
    // Without entries the data stays {}, which pageOf returns as it is.
    if (entries.count() > 0) {
        data.setObject(entries, "item_loop");
        data.setObject(int(entries.count()), "count");
    }
    serveMenu({"menu"}, data);
}

void FakeMenus::serveMainMenu(const Value& entries) {
    for (const Value& entry : entries.items()) {
        // An entry without a text "icon" gets no file. The picture's colour comes from the path.
        std::string icon = entry["icon"].isString() ? entry["icon"].string() : std::string();
        if (!icon.empty())
            server_.serveFile("/" + icon, FakeImages::contentType(FakeImageFormat::Png),
                              FakeImages::encode(FakeImageFormat::Png, MainMenuIconSide, MainMenuIconSide,
                                                 FakeImages::colorOf(icon)));
    }
    Value data = Value::dictionary({{"count", int(entries.count())}, {"item_loop", entries}});
    std::string text = JSONRepresentation(data).value_or("{}");
    // The handler captures the server and not this object, which may be gone by the time a command
    // arrives.
    FakeMusicServer& server = server_;
    server_.scriptCommand({"menu"}, [text, &server](const FakeCommand& command) {
        if (command.playerId.empty()) return FakeReply::notDispatchable();
        // Tagged words are read from index 3, after "menu", start and size.
        if (FakeLibraryRequest::taggedWords(command, 3)["direct"] == "1")
            return FakeReply::result(pageOf(text, command, 1));
        // Put off until later so that the empty reply goes out first; a push made here would come
        // before it.
        server.runOnServerLater([&server, text, player = command.playerId] {
            FakeMenus(server).pushMenuStatus(player, JSONValue(text)["item_loop"], "add");
        });
        return FakeReply::result(Value::dictionary());
    });
}

int FakeMenus::pushMenuStatus(const std::string& playerId, const Value& entries, const std::string& operation) {
    int pushed = 0;
    for (const FakeSubscription& subscription : server_.subscriptions()) {
        if (subscription.playerId != playerId || subscription.words.objectAtIndex(0).stringValue() != "menustatus")
            continue;
        Value data = Value::array({"menustatus", entries, operation, playerId});
        // A client the server could not push to is left out of the count.
        if (server_.pushToClient(FakeCometdService::dataMessage(subscription.channel, subscription.id, data),
                                 subscription.clientId))
            ++pushed;
    }
    return pushed;
}

// One entry for each subscription, so a player followed by two clients appears twice.
std::vector<std::string> FakeMenus::menuStatusPlayers() const {
    std::vector<std::string> players;
    for (const FakeSubscription& subscription : server_.subscriptions())
        if (subscription.words.objectAtIndex(0).stringValue() == "menustatus") players.push_back(subscription.playerId);
    return players;
}

int FakeMenus::menuQueries(const std::string& playerId) const {
    int queries = 0;
    for (const FakeBayeuxMessage& message : server_.cometdMessages()) {
        // The channel is tested first, because messages on other channels need not carry a
        // request. Each page counts: a menu fetched in two pages makes two queries.
        if (message.channel != "/slim/request" || !isMenuQuery(message)) continue;
        std::string player = message.message["data"]["request"].objectAtIndex(0).stringValue();
        if (playerId.empty() || player == playerId) ++queries;
    }
    return queries;
}

}  // namespace hv
