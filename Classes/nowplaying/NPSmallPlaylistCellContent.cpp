#include "NPSmallPlaylistCellContent.h"

#include "Platform/UI/DrawableImage.h"

namespace hv {

NPSmallPlaylistCellContent::NPSmallPlaylistCellContent(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    setUserInteractionEnabled(false);
}

std::shared_ptr<DrawableImage> NPSmallPlaylistCellContent::currentTrackImage() {
    static std::shared_ptr<DrawableImage> image = DrawableImage::imageNamed("currtrack.png");
    return image;
}

}  // namespace hv
