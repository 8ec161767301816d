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
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    // A list of one artist opens that artist's albums at once.
    bool pushout() override;

private:
    bool isAllAlbumsRow(const IndexPath& path) const { return offsetItem() && path[0] == 0; }
    // The album screen a tapped row opens; nullptr for a row without an id.
    std::shared_ptr<ViewController> albumsScreenFor(const IndexPath& path);
    // The screen's genre applies to an artist unless the server shows an
    // artist's albums of every genre.
    bool appliesGenre(bool allAlbums) const;
};

}  // namespace hv
