#pragma once

#include "NPSmallPlaylistCellContent.h"

namespace hv {

// The drawn text of a track row in the screen saver's playlist: artist,
// title and album beside the track's number, larger for the playing track.
// Main thread only.
class HVNPSaverCellContent : public NPSmallPlaylistCellContent {
public:
    using NPSmallPlaylistCellContent::NPSmallPlaylistCellContent;
    std::string className() const override { return "HVNPSaverCellContent"; }

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
};

}  // namespace hv
