/*
 * Links become addresses the server can play, and those become a menu of play commands.
 * radiosPlayLink leads the way: it strips the program's own scheme, tries the service schemes,
 * then chooses a parser by web host. parsePlaybackURLString stores the outcome in a dictionary,
 * urlCommandForDict makes menu entries of that, and urlContextMenu joins the two. Following a
 * share page and checking a link both block until the answer is in. The web parsers rely on a link
 * that is not empty, which radiosPlayLink ensures.
 */
#include <unordered_map>
#include <vector>

#include "BVContextMenu.h"
#include "BVRadios.h"
#include "LinkText.h"
#include "Classes/RegexKitLite/RegexKitLite.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/links/LinkPattern.h"
#include "Classes/links/LinkChecker.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/TextScan.h"

namespace hv {

namespace {

constexpr const char* kRadiosOwnSchemes[] = {"hovra://", "hovra:", "zudu://", "zudu:", "sbox://", "sbox:"};

// Service schemes the server plays as they are, with their link types.
constexpr const char* kRadiosServiceSchemes[][2] = {
    {"napster://", "napster"}, {"rhapd://", "rhapsody"}, {"lfm://", "lastfm"},     {"youtube://", "youtube"},
    {"slacker://", "slacker"}, {"wimp://", "wimp"},      {"rtsp://", "unknown"},
};

// What a parser found: the address for the server, the link type that picks the play button's
// icon, and whether adding and inserting are barred. An empty RadiosParsed means that the link
// cannot be played.
struct RadiosPlayLink {
    std::string url;
    std::string type;
    bool playlist = false;
};

using RadiosParsed = std::optional<RadiosPlayLink>;

// "spotify:" and "spotify://" links; a playlist may only be played.
RadiosParsed radiosSpotifyScheme(const std::string& link) {
    std::string part;
    if (LinkText::startsWith(link, "spotify://") && link.size() > 10) {
        part = link.substr(10);
    } else if (link.size() > 8) {
        part = link.substr(8);
    } else {
        return std::nullopt;
    }
    bool track = LinkText::contains(part, ":track:");
    // For "spotify:user:bob:playlist:xyz" the part is "user:bob:playlist:xyz". It holds
    // ":playlist:", so the address is rebuilt as it was and marked as a playlist.
    return RadiosPlayLink{(track ? "spotify://" : "spotify:") + part, "spotify", LinkText::contains(part, ":playlist:")};
}

RadiosParsed radiosServiceScheme(const std::string& link) {
    // Spotify links leave before the table is searched, since they are rewritten and not passed on
    // unchanged.
    if (LinkText::startsWith(link, "spotify:")) return radiosSpotifyScheme(link);
    for (const auto& [scheme, type] : kRadiosServiceSchemes)
        if (LinkText::startsWith(link, scheme)) return RadiosPlayLink{link, type};
    return std::nullopt;
}

// The first capture of the pattern in the text; "" when there is none.
std::string radiosCapture(const std::string& text, const char* pattern) {
    Value found = stringByMatching(Value(text), Value(pattern), 1);
    return found.isString() ? found.string() : std::string();
}

RadiosParsed radiosSpotifyWeb(const std::string& link) {
    if (componentsSeparatedBy(link, "/").size() <= 2) return RadiosPlayLink{*BVRadios::addHTTP(link, true), "spotify"};
    // Element 1 exists because radiosWebAddress comes here only after finding the host followed by
    // "/".
    std::string rest = componentsSeparatedBy(link, std::string(LinkText::kSpotifyWebHost) + "/")[1];
    std::vector<std::string> segments = componentsSeparatedBy(rest.substr(0, rest.find('&')), "/");
    if (segments.size() < 2) return std::nullopt;
    const std::string& kind = segments[segments.size() - 2];
    return RadiosPlayLink{(kind == "track" ? "spotify://" : "spotify:") + LinkText::joined(segments, ":"), "spotify",
                          kind == "playlist"};
}

RadiosParsed radiosYouTubeWeb(const std::string& link) {
    std::string address = *BVRadios::addHTTP(link, false);
    // An address nested in this parameter is percent-escaped, so its "?v=" would not match the
    // pattern until decoded.
    if (LinkText::contains(address, "desktop_uri=")) address = percentDecoded(address);
    std::string id = radiosCapture(address, "(?:watch/?\\?v=)([^&]+)");
    if (id.empty()) return std::nullopt;
    return RadiosPlayLink{"youtube://" + id, "youtube"};
}

RadiosParsed radiosLastfmWeb(const std::string& link) {
    std::string id = radiosCapture(*BVRadios::addHTTP(link, false), "(?:listen/)([^&]+)");
    if (id.empty()) return std::nullopt;
    return RadiosPlayLink{"lfm://" + id, "lastfm"};
}

bool radiosIsDigit(char c) { return c >= '0' && c <= '9'; }

// A share link ends in the station's number: "...?sc=sh123".
RadiosParsed radiosPandoraWeb(const std::string& link) {
    // "sc=" must occur exactly once, which shows as two parts, and the last character must be a
    // digit.
    if (componentsSeparatedBy(link, "sc=").size() != 2 || link.empty() || !radiosIsDigit(link.back())) return std::nullopt;
    size_t leading = 0;
    while (leading < link.size() && radiosIsDigit(link[leading])) ++leading;
    // A link with at least one other character is what stops the backward count below before the
    // start of the text.
    if (leading == link.size()) return std::nullopt;
    size_t trailing = 0;
    while (radiosIsDigit(link[link.size() - 1 - trailing])) ++trailing;
    return RadiosPlayLink{"pandora://" + link.substr(link.size() - leading - trailing) + ".mp3", "pandora"};
}

// A share page's address leads elsewhere before it plays; where it leads is
// found once a run.
std::string radiosSoundCloudFinal(const std::string& link) {
    // Kept for the life of the process and used without a lock, so calls have to stay on one
    // thread.
    static std::unordered_map<std::string, std::string> finalAddresses;
    if (auto known = finalAddresses.find(link); known != finalAddresses.end()) return known->second;
    auto checker = std::make_shared<LinkChecker>(link, "");
    std::shared_ptr<LinkData> record = checker->performSynchronousCheck();
    // A failed check gives back the link as it came and is not remembered, so the next call asks
    // again.
    if (!record || !record->urlChecked() || record->finalUrl().empty()) return link;
    finalAddresses[link] = record->finalUrl();
    return record->finalUrl();
}

RadiosParsed radiosSlackerWeb(const std::string& link) {
    std::vector<std::string> parts = componentsSeparatedBy(link, "sid=");
    if (parts.size() != 2) return std::nullopt;
    return RadiosPlayLink{"slacker://" + parts[1] + ".mp3", "slacker"};
}

RadiosParsed radiosNapsterWeb(const std::string& link) {
    std::vector<std::string> parts = componentsSeparatedByAny(link, "/,");
    if (parts.size() < 3) return std::nullopt;
    std::string id;
    for (size_t index = 0; index < parts.size(); ++index) {
        if (parts[index] != "tracks") continue;
        if (index != 0 && index + 1 != parts.size()) id = parts[index + 1];
        break;
    }
    if (id.empty()) id = radiosCapture(link, "(?:#track)([^&]+)");
    if (id.empty()) id = radiosCapture(link, "(?:id=)([^&]+)");
    if (id.empty()) return std::nullopt;
    return RadiosPlayLink{"napster://" + id + ".wma", "napster"};
}

RadiosParsed radiosRhapsodyWeb(const std::string& link) {
    std::vector<std::string> parts = componentsSeparatedBy(link, "rcid=tra.");
    if (parts.size() < 2) parts = componentsSeparatedBy(link, "rcid=sta.");
    if (parts.size() < 2) return std::nullopt;
    return RadiosPlayLink{"rhapd://" + parts.back() + ".mp3", "rhapsody"};
}

RadiosParsed radiosWimpWeb(const std::string& link) {
    std::vector<std::string> parts = componentsSeparatedBy(link, "/");
    if (parts.size() < 3 || parts[parts.size() - 2] != "track") return std::nullopt;
    return RadiosPlayLink{"wimp://" + parts.back() + ".mp3", "wimp"};
}

// Whether a share page's address is followed to where it leads, which
// may wait for a link check, or taken as it is.
enum class RadiosSharePages { Followed, AsGiven };

// Web addresses by the service whose address they hold, first found wins.
RadiosParsed radiosWebAddress(const std::string& link, RadiosSharePages sharePages) {
    // Once a host is recognised its parser has the last word: a link it cannot read is refused and
    // does not fall through to the plain address at the end.
    if (LinkText::contains(link, std::string(LinkText::kSpotifyWebHost) + "/")) return radiosSpotifyWeb(link);
    if (LinkText::contains(link, LinkText::kYouTubeDomain)) return radiosYouTubeWeb(link);
    if (LinkText::contains(link, "lastfm") || LinkText::contains(link, LinkText::kLastfmDomain)) return radiosLastfmWeb(link);
    if (LinkText::contains(link, LinkText::kPandoraDomain)) return radiosPandoraWeb(link);
    if (LinkText::contains(link, LinkText::kSoundCloudDomain))
        return RadiosPlayLink{sharePages == RadiosSharePages::Followed ? radiosSoundCloudFinal(link) : link, "soundcloud"};
    if (LinkText::contains(link, LinkText::kSlackerDomain)) return radiosSlackerWeb(link);
    if (LinkText::contains(link, LinkText::kNapsterDomain)) return radiosNapsterWeb(link);
    if (LinkText::contains(link, LinkText::kRhapsodyDomain)) return radiosRhapsodyWeb(link);
    if (LinkText::contains(link, LinkText::kWimpHostPrefix)) return radiosWimpWeb(link);
    return RadiosPlayLink{*BVRadios::addHTTP(link, true), "unknown"};
}

// The link without the program's own scheme in front.
std::string radiosWithoutOwnScheme(const std::string& link) {
    // Compared in lower case but cut from the original text, because ids later in the link may
    // depend on case.
    std::string lower = lowercased(link);
    for (const char* scheme : kRadiosOwnSchemes)
        if (LinkText::startsWith(lower, scheme)) return link.substr(std::string_view(scheme).size());
    return link;
}

RadiosParsed radiosPlayLink(const std::string& link, RadiosSharePages sharePages) {
    std::string rest = radiosWithoutOwnScheme(link);
    if (rest.empty()) return std::nullopt;
    if (RadiosParsed parsed = radiosServiceScheme(rest)) return parsed;
    // A "spotify:" link too short to parse ends here. As a web address it would pass as type
    // "unknown", since its colon makes addHTTP keep it.
    return LinkText::startsWith(rest, "spotify:") ? std::nullopt : radiosWebAddress(rest, sharePages);
}

Value radiosMenuEntry(const std::string& token, const std::string& fallback, const char* icon, const Value& action) {
    Value entry = Value::dictionary({{"text", StringTable::text(token, fallback)}, {"actions", action}});
    // Without an icon the key is left out altogether.
    if (icon) entry.setObject(icon, "menuIconID");
    return entry;
}

Value radiosDoAction(Value command, const char* nextWindow) {
    return Value::dictionary({{"do", Value::dictionary({{"cmd", std::move(command)}, {"nextWindow", nextWindow}})}});
}

// The title is typed into the one row; the browse menu puts it in place of
// "__TAGGEDINPUT__".
Value radiosSaveToFavorites(const std::string& url) {
    Value save = Value::dictionary(
        {{"cmd", Value::array({"favorites", "add"})},
         {"params", Value::dictionary({{"title", "__TAGGEDINPUT__"}, {"url", url}})}});
    // Unlike the other entries this one has no action of its own; it carries a single input row,
    // and the save command sits on that row.
    Value row = Value::dictionary({{"text", StringTable::text("TITLE", "Title")},
                                   {"input", Value::dictionary({{"initialText", StringTable::text("UNTITLED", "Untitled")}})},
                                   {"actions", Value::dictionary({{"do", save}})},
                                   {"nextWindow", "grandparent"}});
    return Value::dictionary({{"text", StringTable::text("JIVE_SAVE_TO_FAVORITES", "Save to Favorites")},
                              {"item_loop", Value::array({row})},
                              {"window", Value::dictionary({{"isContextMenu", "1"}})}});
}

}  // namespace

std::optional<std::string> BVRadios::addHTTP(const std::string& text, bool conditional) {
    if (text.empty()) return std::nullopt;
    bool kept = conditional ? LinkText::contains(text, ":") : LinkText::startsWith(lowercased(text), "http://");
    return kept ? text : "http://" + text;
}

// Gives an empty Value for a link that cannot be played. A SoundCloud link may wait for a check
// here, because its final address is needed for playing.
Value BVRadios::parsePlaybackURLString(const std::string& link) {
    RadiosParsed parsed = radiosPlayLink(link, RadiosSharePages::Followed);
    if (!parsed) return Value();
    Value playLink = Value::dictionary({{"url", parsed->url}});
    if (std::string icon = playButtonName(parsed->type); !icon.empty()) playLink.setObject(icon, "icon");
    // A playlist keeps Play and Save to Favorites; the two flags make urlCommandForDict leave out
    // the others.
    if (parsed->playlist) {
        playLink.setObject("1", "blockAdd");
        playLink.setObject("1", "blockPlayNext");
    }
    return playLink;
}

std::string BVRadios::playButtonNameForLink(const std::string& link) {
    // The type is the same whether or not a share page is followed, so the icon can be had without
    // waiting for the network.
    RadiosParsed parsed = radiosPlayLink(link, RadiosSharePages::AsGiven);
    return parsed ? playButtonName(parsed->type) : std::string();
}

Value BVRadios::urlCommandForDict(const Value& playLink) {
    std::string url = playLink["url"].string();
    Value entries = Value::array();
    // Party mode takes away Play alone; the entries after it depend on their own flags.
    if (!BVSPartyMode::blockPlay() && !playLink["blockPlay"])
        entries.addObject(radiosMenuEntry("PLAY", "Play", "play",
                                          radiosDoAction(Value::array({"playlist", "load", url, "fadeInSecs:1"}), "nowPlaying")));
    if (!playLink["blockPlayNext"])
        entries.addObject(radiosMenuEntry("PLAY_NEXT", "Play next", "insert",
                                          radiosDoAction(Value::array({"playlist", "insert", url}), "playNextParent")));
    if (!playLink["blockAdd"])
        entries.addObject(
            radiosMenuEntry("ADD_TO_END", "Add to end", "add", radiosDoAction(Value::array({"playlist", "add", url}), "parent")));
    if (!playLink["blockFav"]) entries.addObject(radiosSaveToFavorites(url));
    if (playLink["addClearClipboard"].boolValue())
        entries.addObject(Value::dictionary(
            {{"text", StringTable::text("Clear Clipboard", "Clear Clipboard")},
             {"actions", Value::dictionary({{"go", Value::dictionary({{"cmd", Value::array({"hvclearclipboard"})}})}})}}));
    return entries;
}

std::shared_ptr<BVContextMenu> BVRadios::urlContextMenu(const std::string& link, const std::optional<std::string>& title) {
    Value playLink = parsePlaybackURLString(link);
    std::string url = playLink["url"].string();
    // An unplayable link has no url in its dictionary and gives no menu, so callers must expect
    // null.
    if (url.empty()) return nullptr;
    // The title is compared with the translated word, and the flag has to be set before
    // urlCommandForDict reads the dictionary. A missing title does not match.
    if (title == StringTable::text("Clipboard", "Clipboard")) playLink.setObject(Value::boolean(true), "addClearClipboard");
    std::string tuneIn = StringTable::text("RADIO_TUNEIN", "Tune In URL");
    // A given title heads the menu, and "Tune In URL" moves to the line above the address. Without
    // one, "Tune In URL" is the heading and the address stands alone.
    std::string menuTitle = title ? *title : tuneIn;
    std::string itemTitle = title ? tuneIn + "\n" + url : url;
    return BVContextMenu::initGeneratedMenuWithMenu(Value(menuTitle), itemTitle, urlCommandForDict(playLink));
}

std::shared_ptr<BVContextMenu> BVRadios::urlContextMenu(const std::string& link) {
    return urlContextMenu(link, std::nullopt);
}

// The first link the item holds is asked about; the answer may take up to
// the checker's limit.
bool BVRadios::hasValidURL(const Value& shareData) {
    std::optional<std::string> url = findUrl(shareData);
    // The found text may hold more than the address, so the part that matches the link pattern is
    // what gets checked.
    Value link = url ? stringByMatching(Value(*url), Value(kLinkPattern)) : Value();
    if (!link.isString() || link.string().empty()) return false;
    auto checker = std::make_shared<LinkChecker>(link.string(), "");
    std::shared_ptr<LinkData> record = checker->performSynchronousCheck();
    HVLog("BVRadio link check result: %s", record ? record->description().c_str() : "(null)");
    // No record counts as not valid, just like a record that reports no music.
    return record && record->musicUrl();
}

std::optional<std::string> BVRadios::findUrl(const Value& shareData) {
    Value paramsKey = shareData["itemsParams"];
    // "itemsParams" may name the key that holds the parameters: with the value "common", they are
    // read from shareData["common"]. If that key is absent, "params" is used.
    Value params = paramsKey.isString() && shareData[paramsKey.string()] ? shareData[paramsKey.string()]
                                                                         : shareData["params"];
    // The order decides: the item's own url, its favorites_url, then the one in its parameters,
    // and last the one in "presetParams".
    for (const Value& found : {stringForKey(shareData, "url"), stringForKey(shareData, "favorites_url"),
                               stringForKey(params, "favorites_url"),
                               stringForKey(shareData["presetParams"], "favorites_url")})
        if (found.isString()) return found.string();
    return std::nullopt;
}

}  // namespace hv
