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
    Size size = layout.size();
    context.recordString(text, {rect.origin, {std::min(size.width, rect.width()), std::min(size.height, rect.height())}},
                         font);
    return size;
}

Size drawAtPoint(GraphicsContext& context, const std::string& text, Point point, double width, const Font& font,
                 LineBreakMode mode) {
    return drawAtPoint(context, text, point, width, font, font.pointSize(), nullptr, mode,
                       BaselineAdjustment::AlignBaselines);
}

Size drawAtPoint(GraphicsContext& context, const std::string& text, Point point, double width, const Font& font,
                 double minFontSize, double* actualFontSize, LineBreakMode mode, BaselineAdjustment adjustment) {
    double fontSize = font.pointSize();
    Size size = sizeWithFont(text, font, minFontSize, &fontSize, width, mode);
    if (actualFontSize) *actualFontSize = fontSize;
    auto shrunk = font.fontWithSize(fontSize);
    if (adjustment == BaselineAdjustment::AlignBaselines) {
        point.y += TextLayout("", font).baseline() - TextLayout("", *shrunk).baseline();
    } else if (adjustment == BaselineAdjustment::AlignCenters) {
        point.y += (font.lineHeight() - shrunk->lineHeight()) / 2;
    }
    LineBreakMode oneLine = wrapsLines(mode) ? LineBreakMode::Clip : mode;
    return drawInRect(context, text, {point, size}, *shrunk, oneLine);
}

}  // namespace hv
