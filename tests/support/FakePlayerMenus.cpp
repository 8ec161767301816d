#include "tests/support/FakePlayerMenus.h"

#include <string>
#include <vector>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "tests/support/FakeMenus.h"
#include "tests/support/TestData.h"

namespace hv {

namespace {

// One recorded menu: the command asked once without a player, then with one.
struct RecordedMenu {
    std::vector<std::string> words;  // the command's words before its start
    std::string refusal;             // the error without a player; "" when it answered
    std::string withoutPlayer;       // the menu data (JSON) it answered without a player
    std::string withPlayer;          // the menu data (JSON) it answered for the player
};

constexpr const char* kRecordings[] = {
    "alarmsettings", "audioscrobbler-settings", "crossfadesettings", "dontstopthemusicsetting",
    "imagebrowser", "myapps", "randomplaygenrelist", "randomplaylibrarylist", "replaygainsettings",
    "rescanplugin-menu", "selectRemoteLibrary", "selectVirtualLibrary", "sleepsettings", "syncsettings",
    "systeminfo"};

std::string deliveredData(const Value& exchange) {
    Value data = exchange["delivered"].objectAtIndex(0)["data"];
    return data.isDictionary() ? JSONRepresentation(data).value_or("") : std::string();
}

RecordedMenu readRecording(const std::string& name) {
    Value exchanges = readTestJSON("player-menus/cometd-player-" + name + ".json")["exchanges"];
    Value without = exchanges.objectAtIndex(0), with = exchanges.objectAtIndex(1);
    RecordedMenu menu;
    for (const Value& word : without["request"].objectAtIndex(0)["data"]["request"].objectAtIndex(1).items()) {
        if (!word.isString()) break;
        menu.words.push_back(word.string());
    }
    Value reply = without["reply"].objectAtIndex(0);
    if (reply["error"].isString()) menu.refusal = reply["error"].string();
    menu.withoutPlayer = deliveredData(without);
    menu.withPlayer = deliveredData(with);
    return menu;
}

// Read once, on first use, by whichever thread asks first.
const std::vector<RecordedMenu>& recordedMenus() {
    static const std::vector<RecordedMenu> menus = [] {
        std::vector<RecordedMenu> read;
        for (const char* name : kRecordings) read.push_back(readRecording(name));
        return read;
    }();
    return menus;
}

// The rescan menu's row that starts a scan, while one runs.
void showScanning(Value& page) {
    for (Value row : page["item_loop"].items()) {
        if (row["actions"]["do"]["cmd"] != Value::array({"rescanplugin", "rescan"})) continue;
        for (const char* key : {"actions", "nextWindow"}) row.removeObjectForKey(key);
        row.setObject("Server now rescanning...", "text");
        row.setObject("itemNoAction", "style");
    }
}

}  // namespace

std::optional<FakeReply> FakePlayerMenus::answer(const FakeCommand& command, bool scanning) {
    for (const RecordedMenu& menu : recordedMenus()) {
        if (menu.words.empty() || !command.startsWith(menu.words)) continue;
        if (!command.playerId.empty()) {
            Value page = FakeMenus::pageOf(menu.withPlayer, command, menu.words.size());
            if (scanning) showScanning(page);
            return FakeReply::result(page);
        }
        if (!menu.refusal.empty()) return FakeReply::notDispatchable(menu.refusal);
        return FakeReply::result(FakeMenus::pageOf(menu.withoutPlayer, command, menu.words.size()));
    }
    return std::nullopt;
}

}  // namespace hv
