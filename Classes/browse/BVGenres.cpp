/*
 * Shows the genre catalogue through the shared catalogue screen, which takes its texts, keys and
 * HVGenres functions from a spec, and pushes the artists of a tapped genre, filtered by its id.
 */
#include "BVGenres.h"

#include "BVArtists.h"
#include "Classes/library/HVGenres.h"
#include "Classes/appstate/AppState.h"
#include "Platform/UI/NavigationController.h"

namespace hv {

namespace {

// The spec is static, so the reference given to the base constructor stays valid however long the
// screen lives.
const CatalogueScreenSpec& genresSpec() {
    static const CatalogueScreenSpec spec{"GENRES",   "Genres",
                                          29.0,       "ArtistCell",
                                          "genre",    "genre_id",
                                          &HVGenres::genresMaster, &HVGenres::releaseMaster,
                                          &HVGenres::catalogue};
    return spec;
}

}  // namespace

BVGenres::BVGenres(const std::string& title, const Value&) : BVCatalogueScreen(genresSpec(), title) {}

// A genre's artists, by album name or by artist, year and album.
void BVGenres::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    Value row = rowAt(path);
    Value identifier = row.objectForKey("id");
    // A row without an id, or a screen outside a navigation stack, opens nothing.
    if (!identifier || identifier.isNull() || !navigationController()) return;
    int sort = AppState::get("albumsortAlbum").boolValue() ? 1 : 4;
    auto artists = std::make_shared<BVArtists>(nameOf(row), Value::dictionary({{"genre_id", identifier}}), sort);
    navigationController()->pushViewController(artists, true);
}

}  // namespace hv
