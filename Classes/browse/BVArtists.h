#pragma once

#include <memory>
#include <string>

#include "BVCatalogueScreen.h"

namespace hv {

// The artists of the library. At the root it shows the shared artist list
// under an "All Albums" row; below a genre the genre's artists (with the
// "All Albums" row when a criterion is given). Main thread only.
class BVArtists : public BVCatalogueScreen {
public:
    // The root screen (the command is not used).
    BVArtists(const std::string& title, const Value& command);
    // The artists under a criterion ({"genre_id": ...}).
    BVArtists(const std::string& title, const Value& criterion, int sortOrder);

    int numberOfRowsInSpecialSection() override { return 1; }
    void configureSpecialCell(TableViewCell& cell, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView&, const IndexPath&) override {}
};

}  // namespace hv
