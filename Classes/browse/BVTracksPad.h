#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BVCoverColumns.h"
#include "BVTracks.h"

namespace hv {

// The album track list of the tablet: the track list in two columns that
// scroll together. The left one shows for each album section its cover
// with the number of songs and their total time, and beside the tracks
// below it their numbers; the right one a bar with the album, artist and
// year over the tracks. A tap or long press on a cover opens the album's
// context menu beside it. No special row. Main thread only.
class BVTracksPad : public BVCoverColumns<BVTracks> {
public:
    static constexpr const char* kCoverHeader = "TrackCoverHeader";
    static constexpr const char* kContentHeader = "TrackContentHeader";

    BVTracksPad(const std::string& title, const Value& criterion, int sortOrder);

    // "m:ss", or "h:mm:ss" from an hour, of whole seconds.
    static std::string totalTimeText(int seconds);

    void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) override;
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override;

protected:
    const char* coverHeaderIdentifier() const override { return kCoverHeader; }
    const char* contentHeaderIdentifier() const override { return kContentHeader; }
    // The track's place in its album beside it.
    std::string coverRowText(int row) const override { return std::to_string(row + 4); }
    void configureCoverHeader(ImageView& cover, Label& songs, int section) override;
    void configureContentHeader(TVHeaderCell& header, int section, const std::string& title) override;
    void addContentHeaderViews(TVHeaderCell& header) override;
    void openCoverMenu(int section) override;

private:
    // The tracks of a list section; none past the end.
    std::vector<Value> sectionTracks(int section) const;
    // The first track's "album_id" of a list section; nil without one.
    Value sectionAlbumId(int section) const;
};

}  // namespace hv
