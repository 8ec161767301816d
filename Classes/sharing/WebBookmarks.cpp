/*
 * Reads the bookmark list from the application state and sets it up where needed. Two keys decide:
 * a stored array with a version is handed out, one without gains the forum bookmark, and anything
 * else gives way to the defaults. The last two cases write version and list back. Since entries
 * are copied on the way out, a screen's changes reach the state only through store().
 */
#include "WebBookmarks.h"

#include <algorithm>

#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DeviceIdentity.h"

namespace hv {

namespace {

// A null iconUrl leaves the key out of the record altogether.
Value webBookmark(const char* title, const char* url, const char* iconUrl = nullptr) {
    Value bookmark = Value::dictionary({{"title", title}, {"url", url}});
    if (iconUrl) bookmark.setObject(iconUrl, "iconUrl");
    return bookmark;
}

// Whole addresses are compared, so one that differs by a closing slash counts as another.
bool webBookmarksHaveAddress(const Value& list, const Value& url) {
    const auto& items = list.items();
    return std::any_of(items.begin(), items.end(), [&](const Value& bookmark) { return bookmark["url"] == url; });
}

// Each stored entry that is a bookmark, as a copy of its own: the screens
// change them, the stored list stays as it was until it is stored again.
Value webBookmarksCopied(const Value& stored) {
    Value list = Value::array({});
    for (const Value& bookmark : stored.items())
        if (bookmark.isDictionary()) list.addObject(bookmark.mutableCopy());
    return list;
}

}  // namespace

Value WebBookmarks::forumBookmark() {
    return webBookmark("What are you listening to right now?", "http://forums.slimdevices.com/showthread.php?t=82931",
                       "http://forums.slimdevices.com/skin/images/logo.gif");
}

Value WebBookmarks::defaults() {
    return Value::array({
        webBookmark("SoundCloud", "http://m.soundcloud.com", "http://m.soundcloud.com/assets/images/home-icon.png"),
        webBookmark("The Hype Machine", "http://hypem.com", "http://hypem.com/apple-touch-icon.png"),
        webBookmark("Google+", "http://m.google.com/app/plus",
                    "https://ssl.gstatic.com/m/images/mobile_emerald_sea_57x57.png"),
        webBookmark("AUPEO!", "https://www.aupeo.com/", "https://www.aupeo.com/img/logo.png"),
        webBookmark("Stereogum", "http://stereogum.com/"),
        webBookmark("AllMusic", "http://allmusic.com/"),
        webBookmark("Mixed Tape", "http://mixedtape.com/"),
        webBookmark("Pretty Much Amazing", "http://prettymuchamazing.com/"),
        forumBookmark(),
    });
}

Value WebBookmarks::load() {
    Value stored = AppState::get(Value(kListKey));
    Value list;
    if (stored.isArray()) {
        list = webBookmarksCopied(stored);
        // Only the presence of a version counts, not its value. A list set up by an earlier
        // program version is not set up again, so a forum bookmark the user has removed stays
        // removed.
        if (AppState::get(Value(kVersionKey))) return list;
        // Kept before versions were: the forum thread joins it once.
        Value forum = forumBookmark();
        // The user may have added the thread already, and it must not appear twice.
        if (!webBookmarksHaveAddress(list, forum["url"])) list.addObject(forum);
    } else {
        list = defaults();
    }
    // With the version in place the next load() takes the early return above.
    AppState::add(Value(DeviceIdentity::bundleVersion()), Value(kVersionKey));
    store(list);
    return list;
}

void WebBookmarks::store(const Value& list) { AppState::add(list, Value(kListKey), true); }

}  // namespace hv
