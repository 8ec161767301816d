#include "NPBigPlaylistCellContent.h"

namespace hv {

void NPBigPlaylistCellContent::drawRect(GraphicsContext&, const Rect&) {}

}  // namespace hv
