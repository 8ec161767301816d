/*
 * The server's menu for one track is begun here and then given further entries made from the
 * track's own fields. trackEntries gathers them in display order, and the helpers quietly add
 * nothing when a field, a text or the server's support is lacking. Entries built in this code
 * share one shape: a text, and a "go" action holding a command with its parameters.
 */
#include "BVPlaylistItemContextMenu.h"

#include "BVRadios.h"
#include "MenuValues.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/StringTable.h"

namespace hv {

namespace {

struct SearchEntry {
    const char* key;
    const char* token;
};

const SearchEntry kSearches[] = {
    {"title", "SEARCHFOR_SONGTITLE"},
    {"artist", "SEARCHFOR_ARTIST"},
    {"album", "SEARCHFOR_ALBUM"},
};

Value goEntry(const std::string& text, const Value& cmd, const Value& params) {
    return Value::dictionary(
        {{"text", text}, {"actions", Value::dictionary({{"go", Value::dictionary({{"cmd", cmd}, {"params", params}})}})}});
}

// Replaces the first "%@" alone: "Search for %@" with "Blue" gives "Search for Blue". A
// translation without the mark comes back unchanged.
std::string withValue(std::string format, const Value& value) {
    if (size_t at = format.find("%@"); at != std::string::npos) format.replace(at, 2, value.stringValue());
    return format;
}

void addSearches(Value& entries, const Value& track) {
    HVServer* server = HVServer::currentServer();
    if (!server || !server->canGlobalsearch()) return;
    for (const SearchEntry& search : kSearches) {
        Value value = track[search.key];
        // A missing field drops its own search and leaves the other two.
        if (!value) continue;
        std::string text = withValue(StringTable::text(search.token, "Search for %@"), value);
        if (text.empty()) continue;
        Value params = Value::dictionary({{"search", value}, {"menu", "globalsearch"}});
        entries.addObject(goEntry(text, Value::array({"globalsearch", "items"}), params));
    }
}

// The plug-ins' pages, where the server names them.
void addPluginPage(Value& entries, const char* token, const char* command, Value params) {
    // The empty fallback makes an unknown token read as "", which is how a page the server does
    // not offer is left out.
    std::string text = StringTable::text(token, "");
    if (text.empty()) return;
    entries.addObject(goEntry(text, Value::array({command, "get"}), std::move(params)));
}

}  // namespace

std::shared_ptr<BVPlaylistItemContextMenu> BVPlaylistItemContextMenu::initWithTitle(
    const Value& title, const std::string& itemTitle, const Value& command, const Value& windowFields,
    const Value& context, const Value& track) {
    auto menu = std::make_shared<BVPlaylistItemContextMenu>();
    menu->beginCommandContextMenu(title, itemTitle, command, windowFields, context);
    menu->addCustomItems(trackEntries(track));
    return menu;
}

// The share entry first, then look-ups, searches and the server's pages.
Value BVPlaylistItemContextMenu::trackEntries(const Value& track) {
    Value entries = Value::array();
    // Something other than a dictionary gives an empty array, so the caller still has an array to
    // pass on.
    if (!track.isDictionary()) return entries;
    entries.addObject(BVRadios::shareCommandDict(track));
    if (Value wiki = BVBase::wikiCommandDict(track)) entries.addObject(wiki);
    addSearches(entries, track);
    if (Value album = track["album"]) {
        Value params = Value::dictionary({{"album", album}, {"menu", "1"}});
        // Without an artist string the two album pages are still asked for, by album alone.
        if (track["artist"].isString()) params.setObject(track["artist"], "artist");
        addPluginPage(entries, "PLUGIN_ALBUMREVIEW", "albumreview", params);
        // A copy, so that the two entries do not share one parameter dictionary.
        addPluginPage(entries, "PLUGIN_ALBUMCREDITS", "albumcredits", params.copy());
    }
    if (Value artist = track["artist"])
        addPluginPage(entries, "PLUGIN_BIOGRAPHY", "biography", Value::dictionary({{"artist", artist}, {"menu", "1"}}));
    return entries;
}

}  // namespace hv
