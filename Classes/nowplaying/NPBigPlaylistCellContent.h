#pragma once

#include "NPSmallPlaylistCellContent.h"

namespace hv {

// A 75-point row of the iPad playlist: title, artist and album beside the
// track's number, and the playing mark. Main thread only.
class NPBigPlaylistCellContent : public NPSmallPlaylistCellContent {
public:
    using NPSmallPlaylistCellContent::NPSmallPlaylistCellContent;
    std::string className() const override { return "NPBigPlaylistCellContent"; }

    bool drawsContent() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
};

}  // namespace hv
