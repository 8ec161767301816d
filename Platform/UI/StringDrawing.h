#pragma once

#include <optional>
#include <string>

#include "Geometry.h"
#include "TextStyle.h"

namespace hv {

class Font;
class GraphicsContext;

// The platform's string measuring and drawing, in points.

// The size of the text on one line.
Size sizeWithFont(const std::string& text, const Font& font);
// The size of the text wrapped (or truncated) to the width of the box, as
// many whole lines as fit in its height.
Size sizeWithFont(const std::string& text, const Font& font, Size constrainedTo, LineBreakMode mode);
// The size of the text on one line of the width, the font shrunk step by
// step down to minFontSize until it fits; actualFontSize says where it
// stopped. What still does not fit is truncated as the mode says.
Size sizeWithFont(const std::string& text, const Font& font, double minFontSize, double* actualFontSize,
                  double forWidth, LineBreakMode mode);

// Draws the text into the rectangle, wrapped or truncated as the mode says,
// over its shadow when one is given; returns the size drawn.
Size drawInRect(GraphicsContext& context, const std::string& text, Rect rect, const Font& font,
                LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Left,
                const std::optional<TextShadow>& shadow = std::nullopt);
// Draws the text wrapped into the rectangle, as many lines as fit its
// height; a truncating mode truncates the last of them as it says when text
// is left over, the others leave that text out. Returns the size drawn.
Size drawWrappedInRect(GraphicsContext& context, const std::string& text, Rect rect, const Font& font,
                       LineBreakMode mode, TextAlignment alignment = TextAlignment::Left,
                       const std::optional<TextShadow>& shadow = std::nullopt);
// Draws the text on one line from the point over the width, truncated as
// the mode says; returns the size drawn.
Size drawAtPoint(GraphicsContext& context, const std::string& text, Point point, double width, const Font& font,
                 LineBreakMode mode);
// The same, the font first shrunk step by step down to minFontSize until
// the text fits the width (actualFontSize says where it stopped); the
// adjustment places the shrunk line against the line of the font asked for.
Size drawAtPoint(GraphicsContext& context, const std::string& text, Point point, double width, const Font& font,
                 double minFontSize, double* actualFontSize, LineBreakMode mode, BaselineAdjustment adjustment);

}  // namespace hv
