#include "NPUIPlaylistPad.h"

#include "Classes/shell/state/StringTable.h"
#include "Platform/UI/NavigationItem.h"

namespace hv {

NPUIPlaylistPad::NPUIPlaylistPad() { navigationItem().setTitle(pageTitle()); }

std::string NPUIPlaylistPad::pageTitle() const { return StringTable::text("CURRENT_PLAYLIST", "Current Playlist"); }

}  // namespace hv
