#include "StringDrawing.h"

#include <algorithm>
#include <cmath>

#include "Font.h"
#include "GraphicsContext.h"
#include "TextLayout.h"

namespace hv {

Size sizeWithFont(const std::string& text, const Font& font) { return TextLayout(text, font).size(); }

Size sizeWithFont(const std::string& text, const Font& font, Size constrainedTo, LineBreakMode mode) {
    TextLayout layout(text, font, constrainedTo.width, mode);
    Size size = layout.size();
    size.width = std::min(size.width, constrainedTo.width);
    if (size.height > constrainedTo.height) {
        int lines = layout.lineCount();
        while (lines > 1 && layout.heightOfLines(lines) > constrainedTo.height) --lines;
        size.height = layout.heightOfLines(lines);
    }
    return size;
}

Size sizeWithFont(const std::string& text, const Font& font, double minFontSize, double* actualFontSize,
                  double forWidth, LineBreakMode mode) {
    double pointSize = font.pointSize();
    while (pointSize > minFontSize && sizeWithFont(text, *font.fontWithSize(pointSize)).width > forWidth) {
        pointSize = std::max(minFontSize, pointSize - 1);
    }
    if (actualFontSize) *actualFontSize = pointSize;
    LineBreakMode oneLine = wrapsLines(mode) ? LineBreakMode::Clip : mode;
    Size size = TextLayout(text, *font.fontWithSize(pointSize), forWidth, oneLine).size();
    size.width = std::min(size.width, forWidth);
    return size;
}

Size drawInRect(GraphicsContext& context, const std::string& text, Rect rect, const Font& font, LineBreakMode mode,
                TextAlignment alignment) {
    TextLayout layout(text, font, rect.width(), mode, alignment);
    context.saveGState();
    context.clipToRect(rect);
    context.drawText(layout, rect.origin);
    context.restoreGState();
    return layout.size();
}

}  // namespace hv
