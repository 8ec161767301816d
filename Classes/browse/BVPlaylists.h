#pragma once

#include <string>

#include "BVCatalogueScreen.h"

namespace hv {

// The saved playlists of the library: the shared playlist list, refreshed
// in place each time the screen comes back; a playlist leads to its tracks,
// and its context menu can delete it. Main thread only.
class BVPlaylists : public BVCatalogueScreen {
public:
    // The root screen (the command is not used).
    BVPlaylists(const std::string& title, const Value& command);

    void viewWillAppear(bool animated) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void createContextMenu(const Value& item, const Value& itemType, const Value& itemName,
                           const std::optional<IndexPath>& path) override;

private:
    bool shownBefore_ = false;
};

}  // namespace hv
