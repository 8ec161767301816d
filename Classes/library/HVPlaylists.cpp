/*
 * Supplies the playlists' query and storage settings to the shared catalogue code.
 */
#include "Classes/library/HVPlaylists.h"

#include "Classes/appstate/AppState.h"

namespace hv {

const CatalogueSpec& HVPlaylists::spec() {
    // Never freed, so the returned reference stays valid.
    static const auto* spec = new CatalogueSpec{
        {"playlists"}, {{"tags", "us"}}, "playlists_loop", 100, 300, SortPlaylist, 100, "HVCachePlaylists", 8};
    return *spec;
}

bool HVPlaylists::usesStoredRows() {
    return AppState::get(Value("cachePlaylists")).boolValue();
}

}  // namespace hv
