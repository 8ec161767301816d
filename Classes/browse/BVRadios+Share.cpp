/*
 * Turns an item into something to publish: a web address, a line of text and a menu of share
 * entries. A link passes from createLinkShareData to radiosShareLink, which drops files and
 * addresses on the current server or the account service, hands service schemes to
 * radiosServiceLink, and returns an address with a type that picks the icon. createSharingString
 * joins that address to a body made from the item's texts. The menu depends on two checks
 * installed at run time and on whether mail can be sent.
 */
#include "BVRadios.h"
#include "Classes/library/HVMenu.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/StringTable.h"
#include "LinkText.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/PercentEscaping.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/TextScan.h"
#include "Platform/Net/URL.h"
#include "Platform/UI/MailComposeViewController.h"

namespace hv {

namespace {

struct RadiosShareLink {
    std::string url;
    std::string type;
};

using RadiosShared = std::optional<RadiosShareLink>;

// The slot is a function-local static, so it is built on first use, and setTwitterEnabledCheck and
// shareCommand reach the same one whichever runs first.
HookSlot<BVRadios::ShareServiceCheck>& radiosTwitterEnabled() {
    static HookSlot<BVRadios::ShareServiceCheck> check;
    return check;
}

HookSlot<BVRadios::ShareServiceCheck>& radiosFacebookEnabled() {
    static HookSlot<BVRadios::ShareServiceCheck> check;
    return check;
}

bool radiosIsEnabled(const HookSlot<BVRadios::ShareServiceCheck>& check) { return check && check.get()(); }

// Denmark's listeners get WiMP's Danish site, everyone else the Norwegian
// one: the locale's country ("da_DK" -> "dk") decides.
std::string radiosWimpCountry() {
    std::string locale = DateFormatter::currentLocaleIdentifier();
    size_t separator = locale.find('_');
    // Without a "_" the country stays empty, which ends in "no" below.
    std::string country = separator == std::string::npos ? std::string() : locale.substr(separator + 1, 2);
    return lowercased(country) == "dk" ? "dk" : "no";
}

// Hosts are compared whole, so "10.0.0.1" is not found in "10.0.0.12".
bool radiosIsHostOf(const std::string& link, const std::string& host) {
    std::optional<URL> url = URL::create(link);
    // An empty host matches nothing, so neither an address that does not parse nor a server
    // without a host makes a link private.
    return url && !host.empty() && lowercased(url->host()) == lowercased(host);
}

// A link into the current server or the account service means nothing to
// anyone else.
bool radiosIsPrivate(const std::string& link) {
    HVServer* server = HVServer::currentServer();
    std::shared_ptr<HVServer> account = HVSqueezeNetwork::findSqueezeNetwork();
    return (server && radiosIsHostOf(link, server->host())) || (account && radiosIsHostOf(link, account->host()));
}

// The id after the scheme, when there is more than the scheme.
std::optional<std::string> radiosIdAfter(const std::string& link, std::string_view scheme, size_t minimumLength) {
    if (!LinkText::startsWith(link, scheme) || link.size() < minimumLength) return std::nullopt;
    return LinkText::withoutMp3(link.substr(scheme.size()));
}

// Takes what stands between the first and the second "=", or up to the end when there is no
// second: "spotifyradio:a=b=c" gives "b". The result is percent-escaped; without a "=" there is no
// share link.
RadiosShared radiosSpotifyRadio(const std::string& link) {
    size_t first = link.find('=');
    if (first == std::string::npos) return std::nullopt;
    std::string value = link.substr(first + 1);
    return RadiosShareLink{percentEscapedURLText(value.substr(0, value.find('='))), "spotifyNative"};
}

RadiosShared radiosSpotify(const std::string& link) {
    size_t skipped = LinkText::startsWith(link, "spotify://") ? 10 : 8;
    std::vector<std::string> parts = componentsSeparatedBy(link.size() > skipped ? link.substr(skipped) : "", ":");
    if (parts.size() < 2) return std::nullopt;
    return RadiosShareLink{"http://" + std::string(LinkText::kSpotifyWebHost) + "/" + LinkText::joined(parts, "/"),
                           "spotifyNative"};
}

std::string radiosWebAddress(const char* host, const std::string& pathAndQuery) {
    return "http://" + std::string(host) + pathAndQuery;
}

// A play link of a service scheme back to the service's public page.
RadiosShared radiosServiceLink(const std::string& link) {
    if (LinkText::startsWith(link, "spotifyradio:")) return radiosSpotifyRadio(link);
    if (LinkText::startsWith(link, "spotify:")) return radiosSpotify(link);
    if (LinkText::startsWith(link, "napster://")) return RadiosShareLink{"hovra://" + link, "napster"};
    if (LinkText::startsWith(link, "youtube://"))
        return RadiosShareLink{radiosWebAddress(LinkText::kYouTubeWebHost, "/watch?v=" + link.substr(10)), "youtube"};
    if (auto id = radiosIdAfter(link, "pandora://", 11))
        return RadiosShareLink{radiosWebAddress(LinkText::kPandoraWebHost, "/?sc=sh" + *id), "pandora"};
    if (LinkText::startsWith(link, "lfm://"))
        return RadiosShareLink{radiosWebAddress(LinkText::kLastfmWebHost, "/listen/" + link.substr(6)), "lastfm"};
    if (auto id = radiosIdAfter(link, "slacker://", 11))
        return RadiosShareLink{radiosWebAddress(LinkText::kSlackerWebHost, "/?sid=" + *id), "slacker"};
    if (auto id = radiosIdAfter(link, "wimp://", 8))
        return RadiosShareLink{"http://" + std::string(LinkText::kWimpHostPrefix) + radiosWimpCountry() + "/track/" + *id,
                               "wimp"};
    if (auto id = radiosIdAfter(link, "rhapd://", 9))
        return RadiosShareLink{radiosWebAddress(LinkText::kRhapsodyWebHost, "/player?rcid=" + *id), "rhapsodydirect"};
    return std::nullopt;
}

RadiosShared radiosShareLink(const std::string& address) {
    if (LinkText::startsWith(address, "file://")) return std::nullopt;
    if (!LinkText::startsWith(address, "http://")) return radiosServiceLink(address);
    if (LinkText::contains(address, "/spotify:")) {
        for (const std::string& part : componentsSeparatedBy(address, "/"))
            if (LinkText::startsWith(part, "spotify:")) return radiosServiceLink(part);
    }
    if (radiosIsPrivate(address)) return std::nullopt;
    return RadiosShareLink{address, "url"};
}

std::string radiosTextOf(const Value& shareData, const char* key) { return stringForKey(shareData, key).string(); }

// "Artist, Title from Album", or the item's own text.
std::string radiosListeningBody(const Value& shareData) {
    if (std::string text = radiosTextOf(shareData, "text"); !text.empty()) return text;
    std::string body = radiosTextOf(shareData, "title");
    if (std::string artist = radiosTextOf(shareData, "artist"); !artist.empty()) body = artist + ", " + body;
    // A remote title takes the album's place, so the two do not appear together.
    if (std::string remote = radiosTextOf(shareData, "remote_title"); !remote.empty()) return body + "\n " + remote;
    if (std::string album = radiosTextOf(shareData, "album"); !album.empty())
        return body + " " + StringTable::text("FROM", "from") + " " + album;
    return body;
}

Value radiosShareEntry(const char* text, const char* icon, const char* className, const Value& shareData) {
    return Value::dictionary({{"text", StringTable::text(text, text)},
                              {"menuIconID", icon},
                              {"HovraItemType", int(MenuItemOwnModal)},
                              {"class", className},
                              {"modalData", shareData}});
}

}  // namespace

Value BVRadios::createLinkShareData(const std::string& link) {
    std::optional<std::string> address = addHTTP(link, true);
    // addHTTP gives nullopt for an empty text; that, and a link radiosShareLink refuses, both end
    // in a nil Value.
    RadiosShared shared = address ? radiosShareLink(*address) : std::nullopt;
    if (!shared) return Value();
    Value data = Value::dictionary({{"url", shared->url}});
    // The icon is optional: "wimp" has no entry in the icon table, so such a link comes back with
    // "url" alone.
    if (std::string icon = commandIconName(shared->type); !icon.empty()) data.setObject(icon, "icon");
    return data;
}

std::optional<std::string> BVRadios::createSharingString(const Value& shareData, bool includeLink) {
    std::optional<std::string> link = findUrl(shareData);
    std::string address = link ? createLinkShareData(*link)["url"].string() : std::string();
    std::string body = radiosListeningBody(shareData);
    // With no text about the item the address itself becomes the body, without a leading line
    // break, so an item that has only a link still gets a sharing string when includeLink is set.
    if (includeLink && !address.empty()) body = body.empty() ? address : body + "\n" + address;
    if (body.empty()) return std::nullopt;
    return "\u266A " + StringTable::text("I'm listening to", "I'm listening to") + " " + body;
}

// The checks run at each call, so the entries follow the state of the services at that moment;
// with none available the array is empty.
Value BVRadios::shareCommand(const Value& shareData) {
    Value entries = Value::array();
    if (radiosIsEnabled(radiosTwitterEnabled()))
        entries.addObject(radiosShareEntry("Share on Twitter", "hovratwitter", "TweetViewController", shareData));
    if (radiosIsEnabled(radiosFacebookEnabled()))
        entries.addObject(radiosShareEntry("Share on Facebook", "opmlfacebook", "FBShareController", shareData));
    if (MailComposeViewController::canSendMail())
        entries.addObject(radiosShareEntry("Share by Mail", "mail", "HVShareMailComposer", shareData));
    return entries;
}

Value BVRadios::shareCommandDict(const Value& shareData) {
    return Value::dictionary({{"text", StringTable::text("Share this...", "Share this...")},
                              {"menuIconID", "share"},
                              {"weight", 0},
                              {"window", Value::dictionary({{"isContextMenu", 1}})},
                              {"item_loop", shareCommand(shareData)}});
}

Registration BVRadios::setTwitterEnabledCheck(ShareServiceCheck check) {
    return radiosTwitterEnabled().install(std::move(check));
}

Registration BVRadios::setFacebookEnabledCheck(ShareServiceCheck check) {
    return radiosFacebookEnabled().install(std::move(check));
}

}  // namespace hv
