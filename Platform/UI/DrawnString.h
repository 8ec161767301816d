#pragma once

#include <memory>
#include <string>

#include "Color.h"
#include "Geometry.h"

namespace hv {

class TextLayout;

// A string as a view's drawing put it down: where (in the view's own
// coordinates, the box its lines took), in which font and colour. Tests
// and scripts read them from View::drawnStrings() to check text placement
// without reading pixels.
struct DrawnString {
    std::string text;
    Rect rect;
    std::string fontFamily;
    double fontSize = 0;
    bool bold = false;
    Color color;
    // The lines as laid out (TextLayout::shownLines); none where the text
    // was drawn without one.
    std::shared_ptr<const TextLayout> layout;
};

}  // namespace hv
