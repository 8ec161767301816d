/*
 * Turns a track's data into look-up menu entries and opens addresses in the shared browser page.
 * The entries are plain dictionaries that name the class "BVWebView" and carry an address as
 * "classCMD"; initWithRootTitle takes an address of that kind as its command. Nothing is kept
 * between calls: the encyclopedia's language is worked out anew each time from a setting and the
 * current server.
 */
#include "BVWebView.h"

#include "Classes/server/HVServer.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/links/ServiceAddresses.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Foundation/TextCase.h"
#include "WebsiteController.h"

namespace hv {

namespace {

constexpr int kOwnItemType = 128;

// The "useEnglishWiki" setting wins over the server's language, and English is also used when
// there is no current server. The server's code is lowercased, so "DE" becomes "de".
std::string encyclopediaLanguage() {
    if (AppState::get(Value("useEnglishWiki")).boolValue()) return "en";
    HVServer* server = HVServer::currentServer();
    return server ? lowercased(server->language()) : "en";
}

Value lookupEntry(const std::string& text, const char* icon, const std::string& address) {
    return Value::dictionary({{"text", Value(text)},
                              {"menuIconID", Value(icon)},
                              {"HovraItemType", Value(kOwnItemType)},
                              {"class", Value("BVWebView")},
                              {"classCMD", Value(address)}});
}

// Only the address gets the escaped value, so an "&" in a title cannot start another parameter;
// the menu text shows the value as it is.
Value encyclopediaEntry(const char* token, const char* label, const std::string& value, const std::string& language) {
    std::string address = ServiceAddresses::encyclopediaAddress(language) +
                          "/wiki/Special:Search?search=" + percentEscapedComponent(value) + "&useformat=mobile";
    return lookupEntry(StringTable::text(token, label) + ": " + value, "hovrawiki", address);
}

// Each part is escaped before joining, so the "+" between them stays a separator: artist "Band"
// and title "Rain" give "Band+Rain".
std::string lyricsTerms(const Value& track) {
    std::string terms;
    std::string artist = stringForKey(track, "artist").stringValue();
    std::string title = stringForKey(track, "title").stringValue();
    if (!artist.empty()) terms += percentEscapedComponent(artist) + "+";
    if (!title.empty()) terms += percentEscapedComponent(title);
    return terms;
}

}  // namespace

std::shared_ptr<WebsiteController> BVWebView::initWithRootTitle(const std::string&, const Value& command) {
    std::shared_ptr<WebsiteController> page = WebsiteController::websiteSingleton();
    // A command that is not a string, or a text that makes no URL, gives no address; the shared
    // page is returned all the same.
    std::optional<URL> address = command.isString() ? URL::create(command.string()) : std::nullopt;
    page->setLinkOnNextTurn(address);
    return page;
}

Value BVWebView::wikiCommand(const Value& track) {
    Value entries = Value::array({});
    std::string language = encyclopediaLanguage();
    struct Field {
        const char* key;
        const char* token;
        const char* label;
    };
    for (const Field& field : {Field{"artist", "ARTIST", "Artist"}, Field{"album", "ALBUM", "Album"},
                               Field{"title", "TITLE", "Title"}}) {
        // A field the track lacks is skipped, so a track with only a title gets one encyclopedia
        // entry.
        if (Value value = stringForKey(track, field.key))
            entries.addObject(encyclopediaEntry(field.token, field.label, value.stringValue(), language));
    }
    std::string terms = lyricsTerms(track);
    // An artist alone is not enough: without a title there is no lyrics entry, even though the
    // terms are not empty.
    if (stringForKey(track, "title") && !terms.empty()) {
        std::string address = ServiceAddresses::address(ServiceRole::Lyrics) + "/search?q=Lyrics+" + terms;
        entries.addObject(lookupEntry(StringTable::text("Search for Lyrics", "Search for Lyrics"), "hovragoogle", address));
    }
    return entries;
}

Value BVWebView::wikiCommandDict(const Value& track) {
    Value entries = wikiCommand(track);
    if (entries.count() == 0) return Value();
    return Value::dictionary({{"text", Value(StringTable::text("Lookup...", "Lookup..."))},
                              {"menuIconID", Value("hovrabrowser")},
                              {"weight", Value(0)},
                              {"window", Value::dictionary({{"isContextMenu", Value(1)}})},
                              {"item_loop", entries}});
}

}  // namespace hv
