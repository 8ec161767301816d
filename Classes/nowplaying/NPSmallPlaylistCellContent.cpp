/*
 * Keeps what the row layouts share: a clear view that takes no touches, a playing mark looked up
 * once, and the room for row numbers.
 */
#include "NPSmallPlaylistCellContent.h"

#include <algorithm>
#include <string>

#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/StringDrawing.h"

namespace hv {

NPSmallPlaylistCellContent::NPSmallPlaylistCellContent(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::clear());
    setUserInteractionEnabled(false);
}

std::shared_ptr<DrawableImage> NPSmallPlaylistCellContent::currentTrackImage() {
    static std::shared_ptr<DrawableImage> image = DrawableImage::imageNamed("currtrack.png");
    return image;
}

double NPSmallPlaylistCellContent::numberRoom(double room, const Font& font) const {
    // The row's own number counts too: with lastNumber_ 9 and row_ 9, "10" is measured.
    std::string largest = std::to_string(std::max(lastNumber_, row_ + 1));
    return std::max(room, sizeWithFont(largest, font).width);
}

}  // namespace hv
