#pragma once

#include <string>
#include <vector>

#include "Geometry.h"
#include "TextStyle.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

namespace hv {

class Font;

// Owns one Pango layout of a text in a font: one line, or wrapped or
// truncated to a width as the line-break mode says.
class TextLayout {
public:
    // A width of 0 or less lays the text out on one line without limit. A
    // height above 0 with a truncating mode wraps the text into the lines
    // that fit the height and truncates the last of them as the mode says.
    TextLayout(const std::string& text, const Font& font, double width = 0,
               LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Left,
               double height = 0);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The size of the laid-out text in points, rounded up to whole points
    // as the platform measures.
    Size size() const;
    int lineCount() const;
    // From the top of the layout box to the first line's baseline.
    double baseline() const;
    // Height of the first n lines.
    double heightOfLines(int n) const;
    // The byte of the text nearest to the point of the layout box: the
    // character under it, or the one after it when the point lies on the
    // character's trailing half.
    size_t indexAtPoint(Point point) const;
    // The boxes, one per line, covering the bytes from start to end.
    std::vector<Rect> rectsOfRange(size_t start, size_t end) const;
    // Where a caret before the byte stands: a line's height, no width.
    Rect caretRectAt(size_t index) const;
    // The text of each line as it shows, an ellipsis ("…") where text was
    // left out.
    std::vector<std::string> shownLines() const;
    // Draws with the top left of the layout box at the point.
    void draw(cairo_t* cr, Point topLeft) const;

private:
    PangoLayout* layout_;
    double clipWidth_ = 0;
    TextAlignment alignment_ = TextAlignment::Left;
};

}  // namespace hv
