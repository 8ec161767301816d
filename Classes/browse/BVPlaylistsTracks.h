#pragma once

#include <string>

#include "BVTracks.h"

namespace hv {

// The tracks of a saved playlist ({"playlist_id": id}, server order): taller
// rows with the album and the track's artwork, the playlist's title over
// the first section, and a tap in Play that loads the whole playlist from
// the tapped track. Main thread only.
class BVPlaylistsTracks : public BVTracks {
public:
    BVPlaylistsTracks(const std::string& title, const Value& criterion, int sortOrder);

    double bvRowHeight() const override { return 76; }
    // "album_id:<id>"; empty for the special row or a row without one.
    std::string getAlbumElementForIndexPath(const IndexPath& path) override;
    std::string titleForHeaderInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> tableviewCellWithReuseIdentifier(const std::string& identifier) override;
    void configureCell(TableViewCell& cell, const IndexPath& path) override;
    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;

private:
    // The row's own artwork: its album's cover, else its URL made absolute;
    // none for a row without either.
    void showArtwork(TableViewCell& cell, const Value& track);
};

}  // namespace hv
