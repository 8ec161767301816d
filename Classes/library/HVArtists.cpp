#include "Classes/library/HVArtists.h"

#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/values/NSStringHovra.h"
#include "Classes/appstate/AppState.h"

namespace hv {

namespace {

constexpr const char* kHashKey = "ArtistCacheHash";

struct ArtistHash {
    std::string text;
    bool read = false;
};

ArtistHash& lastHash() {
    static auto* hash = new ArtistHash;
    return *hash;
}

}  // namespace

const CatalogueSpec& HVArtists::spec() {
    static const auto* spec =
        new CatalogueSpec{{"artists"}, {{"tags", "s"}}, "artists_loop", 100, 500, SortArtist, 500, "HVCacheArtists", 1};
    return *spec;
}

const std::string& HVArtists::artistHash() {
    ArtistHash& hash = lastHash();
    if (!hash.read) {
        hash.read = true;
        Value stored = AppState::get(Value(kHashKey));
        if (stored.isString()) hash.text = stored.string();
    }
    return hash.text;
}

// The hash goes with the list it was taken from, never without it.
bool HVArtists::storeList() {
    if (!CatalogueList<HVArtists>::storeList()) return false;
    if (!artistHash().empty()) AppState::add(Value(artistHash()), Value(kHashKey));
    return true;
}

// The first page of a master load: a changed hash of the artist ids reloads
// the artists whole and marks every other catalogue invalid.
void HVArtists::popList(const Value& reply) {
    if (newRequest() && catalogue().masterList() == this) {
        std::string ids;
        for (const Value& row : arrayForKey(reply, spec().loop).items()) ids += row.objectForKey("id").description();
        std::string hash = getSHA1Hash(ids);
        if (hash != artistHash()) {
            setIsRefresh(1);
            if (HVServer* server = HVServer::currentServer()) server->flushCache(0x7ffffffe);
            lastHash().text = hash;
        }
    }
    HVBaseList::popList(reply);
}

}  // namespace hv
