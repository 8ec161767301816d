#pragma once

#include <string>

#include "Platform/Foundation/Value.h"

namespace hv {

// The user's web bookmarks as the application state keeps them:
// "webBookmarks", an array of dictionaries ("title", "url", and
// optionally "iconUrl", "allIcons", "allIconsLoading", "inMyApps"), and
// "webBookmarkVersion", the program's version when the list was last set
// up. Main thread only.
class WebBookmarks {
public:
    static constexpr const char* kListKey = "webBookmarks";
    static constexpr const char* kVersionKey = "webBookmarkVersion";

    // The list the screens show, set up on first use: the stored one (its
    // entries that are dictionaries, each a copy); a list kept before
    // versions were kept gains the forum bookmark unless one has its
    // address; no stored array gives the defaults. Whatever was set up is
    // stored with the version.
    static Value load();
    // Written through to disk at once.
    static void store(const Value& list);

    // The nine bookmarks of a first start, in their order.
    static Value defaults();
    // The last default: the music server's user forum thread.
    static Value forumBookmark();
};

}  // namespace hv
