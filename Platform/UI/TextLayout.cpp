/*
 * Lays out a text with Pango and answers questions about the result: its size, lines, carets, the
 * byte at a point and the boxes of a range. The constructor fixes font, width, wrapping and
 * truncation once, and the other methods read that one layout. Pango counts in units of
 * 1/PANGO_SCALE, so coordinates are multiplied on the way in and divided on the way out. Text
 * positions are UTF-8 bytes throughout.
 */
#include "TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "Font.h"
#include "TextContext.h"

namespace hv {

namespace {

PangoEllipsizeMode ellipsizeFor(LineBreakMode mode) {
    switch (mode) {
        case LineBreakMode::HeadTruncation: return PANGO_ELLIPSIZE_START;
        case LineBreakMode::MiddleTruncation: return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::TailTruncation: return PANGO_ELLIPSIZE_END;
        default: return PANGO_ELLIPSIZE_NONE;
    }
}

PangoAlignment alignmentFor(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Center: return PANGO_ALIGN_CENTER;
        case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
        default: return PANGO_ALIGN_LEFT;
    }
}

}  // namespace

TextLayout::TextLayout(const std::string& text, const Font& font, double width, LineBreakMode mode,
                       TextAlignment alignment, double height)
    : layout_(pango_layout_new(TextContext::shared().handle())) {
    pango_layout_set_font_description(layout_, font.description());
    pango_layout_set_text(layout_, text.data(), int(text.size()));
    pango_layout_set_alignment(layout_, alignmentFor(alignment));
    // Pango wraps whatever has a width unless it ellipsizes: a clipped line
    // is laid out unlimited and placed in the width when drawn.
    if (width > 0 && mode == LineBreakMode::Clip) {
        clipWidth_ = width;
        alignment_ = alignment;
    } else if (width > 0) {
        pango_layout_set_width(layout_, int(width * PANGO_SCALE));
        if (wrapsLines(mode)) {
            // WORD_CHAR breaks between words but splits a word that is wider than the whole line.
            pango_layout_set_wrap(layout_, mode == LineBreakMode::WordWrap ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_CHAR);
        } else {
            pango_layout_set_ellipsize(layout_, ellipsizeFor(mode));
        }
        // Pango wraps an ellipsized text once it has a height to fill, and
        // ellipsizes the last line that fits.
        if (!wrapsLines(mode) && height > 0) {
            pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_height(layout_, int(height * PANGO_SCALE));
        }
    }
}

TextLayout::~TextLayout() { g_object_unref(layout_); }

Size TextLayout::size() const {
    PangoRectangle logical;
    // The logical box counts the full line height and advances, where the ink box would shrink to
    // the marks drawn. Rounding up turns 40.25 into 41, so a box of this size holds the text.
    pango_layout_get_extents(layout_, nullptr, &logical);
    return {std::ceil(double(logical.width) / PANGO_SCALE), std::ceil(double(logical.height) / PANGO_SCALE)};
}

double TextLayout::baseline() const { return double(pango_layout_get_baseline(layout_)) / PANGO_SCALE; }

int TextLayout::lineCount() const { return pango_layout_get_line_count(layout_); }

double TextLayout::heightOfLines(int n) const {
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    double bottom = 0;
    for (int line = 0; line < n; ++line) {
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        bottom = double(y1) / PANGO_SCALE;
        // Asking for more lines than there are stops at the last one and gives the full height; n
        // of 0 gives 0.
        if (!pango_layout_iter_next_line(iter)) break;
    }
    pango_layout_iter_free(iter);
    return std::ceil(bottom);
}

size_t TextLayout::indexAtPoint(Point point) const {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout_, int(point.x * PANGO_SCALE), int(point.y * PANGO_SCALE), &index, &trailing);
    const char* text = pango_layout_get_text(layout_);
    const char* at = text + index;
    // trailing counts characters, not bytes, hence the walk: for the right half of an "é" at byte
    // 3, index is 3 and trailing 1, and the result is 5.
    for (; trailing > 0 && *at; --trailing) at = g_utf8_next_char(at);
    return size_t(at - text);
}

std::vector<Rect> TextLayout::rectsOfRange(size_t start, size_t end) const {
    std::vector<Rect> rects;
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        size_t lineStart = size_t(line->start_index);
        size_t lineEnd = lineStart + size_t(line->length);
        // Skips lines outside the range, and a line that merely ends where the range starts: with
        // lines at bytes 0 to 5 and 6 to 10, the range 5 to 8 touches the second alone. An empty
        // line at the start is kept. continue still runs the loop's condition, so the iterator
        // moves on.
        if (lineEnd < start || lineStart >= end || (lineEnd == start && lineEnd != lineStart)) continue;
        PangoRectangle extents;
        pango_layout_iter_get_line_extents(iter, nullptr, &extents);
        int* ranges = nullptr;
        int count = 0;
        // Clamped to the line, because Pango stretches a range that passes the line's end to the
        // layout's edge. Text of mixed direction can give several ranges for one line, each a pair
        // of left and right edges.
        pango_layout_line_get_x_ranges(line, int(std::max(start, lineStart)), int(std::min(end, lineEnd)), &ranges,
                                       &count);
        for (int i = 0; i < count; ++i) {
            rects.push_back({double(ranges[2 * i]) / PANGO_SCALE, double(extents.y) / PANGO_SCALE,
                             double(ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE,
                             double(extents.height) / PANGO_SCALE});
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return rects;
}

Rect TextLayout::caretRectAt(size_t index) const {
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout_, int(index), &strong, nullptr);
    return {double(strong.x) / PANGO_SCALE, double(strong.y) / PANGO_SCALE, 0, double(strong.height) / PANGO_SCALE};
}

std::vector<std::string> TextLayout::shownLines() const {
    std::vector<std::string> lines;
    const char* text = pango_layout_get_text(layout_);
    for (GSList* line = pango_layout_get_lines_readonly(layout_); line; line = line->next) {
        std::string shown;
        for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run; run = run->next) {
            const PangoItem* item = static_cast<PangoGlyphItem*>(run->data)->item;
            if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) {
                // The ellipsis run stands for the bytes left out, so its own stretch of the text
                // is not copied.
                shown += "\u2026";
            } else {
                shown.append(text + item->offset, size_t(item->length));
            }
        }
        lines.push_back(std::move(shown));
    }
    return lines;
}

void TextLayout::draw(cairo_t* cr, Point topLeft) const {
    // clipWidth_ is 0 unless the line is clipped, and then nothing shifts. With a clip width of
    // 100 and a text 60 wide, spare is 40: centred text moves right by 20, right-aligned by 40. A
    // text wider than the width starts at the left edge.
    double spare = clipWidth_ - size().width;
    if (spare > 0 && alignment_ != TextAlignment::Left) {
        topLeft.x += alignment_ == TextAlignment::Center ? spare / 2 : spare;
    }
    cairo_move_to(cr, topLeft.x, topLeft.y);
    pango_cairo_show_layout(cr, layout_);
}

}  // namespace hv
