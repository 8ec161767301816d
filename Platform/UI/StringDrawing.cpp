/*
 * Measures and draws strings with layouts taken from the shared TextLayoutCache. The sizeWithFont
 * functions give the size a text takes, cut to a limit or with the font reduced until one line
 * fits. The draw functions all end in drawLayoutInRect, which clips, draws the shadow and the
 * text, and records the string. The drawAtPoint with a minimum font size joins both halves: it
 * measures first, then draws at the size found.
 */
#include "StringDrawing.h"

#include <algorithm>
#include <cmath>

#include "Font.h"
#include "GraphicsContext.h"
#include "TextLayout.h"
#include "TextLayoutCache.h"

namespace hv {

namespace {

std::shared_ptr<const TextLayout> layoutOf(const std::string& text, const Font& font, double width = 0,
                                           LineBreakMode mode = LineBreakMode::WordWrap,
                                           TextAlignment alignment = TextAlignment::Left, double height = 0) {
    return TextLayoutCache::shared().layout(text, font, width, mode, alignment, height);
}

Size drawLayoutInRect(GraphicsContext& context, const std::shared_ptr<const TextLayout>& layout,
                      const std::string& text, Rect rect, const Font& font, const std::optional<TextShadow>& shadow) {
    context.saveGState();
    // The shadow is the same laid-out text drawn once more, so it costs one
    // draw and no layout.
    if (shadow) {
        Rect moved = rect.offsetBy(shadow->offset.width, shadow->offset.height);
        // The shadow gets a saved state of its own, or its clip and colour would still hold for
        // the text. It is drawn first so that the text lies on top.
        context.saveGState();
        context.clipToRect(moved);
        context.setFillColor(shadow->color);
        context.drawText(*layout, moved.origin);
        context.restoreGState();
    }
    context.clipToRect(rect);
    context.drawText(*layout, rect.origin);
    context.restoreGState();
    Size size = layout->size();
    // The recorded rectangle is capped but the returned size is not: a layout of 120 by 40 in a
    // rectangle of 100 by 30 is recorded as 100 by 30 and returned as 120 by 40.
    context.recordString(text, {rect.origin, {std::min(size.width, rect.width()), std::min(size.height, rect.height())}},
                         font, layout);
    return size;
}

}  // namespace

Size sizeWithFont(const std::string& text, const Font& font) { return layoutOf(text, font)->size(); }

Size sizeWithFont(const std::string& text, const Font& font, Size constrainedTo, LineBreakMode mode) {
    auto layout = layoutOf(text, font, constrainedTo.width, mode);
    Size size = layout->size();
    size.width = std::min(size.width, constrainedTo.width);
    if (size.height > constrainedTo.height) {
        // Whole lines are dropped until the height fits: three lines of 20 each under a limit of
        // 50 give 40. One line is kept even if it is higher than the limit.
        int lines = layout->lineCount();
        while (lines > 1 && layout->heightOfLines(lines) > constrainedTo.height) --lines;
        size.height = layout->heightOfLines(lines);
    }
    return size;
}

Size sizeWithFont(const std::string& text, const Font& font, double minFontSize, double* actualFontSize,
                  double forWidth, LineBreakMode mode) {
    double pointSize = font.pointSize();
    // A line that fits at the size asked for is measured once.
    Size whole = sizeWithFont(text, font);
    // The font shrinks a point at a time and stops at the minimum: from 17 with a minimum of 15.5
    // it tries 16, then 15.5. A minimum above the font's own size does not enlarge it.
    while (pointSize > minFontSize && whole.width > forWidth) {
        pointSize = std::max(minFontSize, pointSize - 1);
        whole = sizeWithFont(text, *font.fontWithSize(pointSize));
    }
    if (actualFontSize) *actualFontSize = pointSize;
    if (whole.width <= forWidth) return whole;
    // Even the smallest size is too wide here, so the line is laid out again within the width. A
    // wrapping mode could give several lines, so Clip takes its place.
    LineBreakMode oneLine = wrapsLines(mode) ? LineBreakMode::Clip : mode;
    Size size = layoutOf(text, *font.fontWithSize(pointSize), forWidth, oneLine)->size();
    size.width = std::min(size.width, forWidth);
    return size;
}

Size drawInRect(GraphicsContext& context, const std::string& text, Rect rect, const Font& font, LineBreakMode mode,
                TextAlignment alignment, const std::optional<TextShadow>& shadow) {
    return drawLayoutInRect(context, layoutOf(text, font, rect.width(), mode, alignment), text, rect, font, shadow);
}

// Wrapped, a clipped text is simply cut at the rectangle's foot.
Size drawWrappedInRect(GraphicsContext& context, const std::string& text, Rect rect, const Font& font,
                       LineBreakMode mode, TextAlignment alignment, const std::optional<TextShadow>& shadow) {
    if (mode == LineBreakMode::Clip) mode = LineBreakMode::WordWrap;
    // Only the modes that do not wrap are given the rectangle's height; wrapped text is laid out
    // without it and cut by the clip.
    double height = wrapsLines(mode) ? 0 : rect.height();
    return drawLayoutInRect(context, layoutOf(text, font, rect.width(), mode, alignment, height), text, rect, font,
                            shadow);
}

// Without a smaller size to try, one layout both measures and draws the line.
Size drawAtPoint(GraphicsContext& context, const std::string& text, Point point, double width, const Font& font,
                 LineBreakMode mode) {
    LineBreakMode oneLine = wrapsLines(mode) ? LineBreakMode::Clip : mode;
    // Two line heights leave the clip some room for a line taller than lineHeight().
    Size size = drawInRect(context, text, {point, {width, 2 * font.lineHeight()}}, font, oneLine);
    return {std::min(size.width, width), size.height};
}

Size drawAtPoint(GraphicsContext& context, const std::string& text, Point point, double width, const Font& font,
                 double minFontSize, double* actualFontSize, LineBreakMode mode, BaselineAdjustment adjustment) {
    double fontSize = font.pointSize();
    Size size = sizeWithFont(text, font, minFontSize, &fontSize, width, mode);
    if (actualFontSize) *actualFontSize = fontSize;
    LineBreakMode oneLine = wrapsLines(mode) ? LineBreakMode::Clip : mode;
    // A line drawn at the size asked for needs no adjustment.
    if (fontSize == font.pointSize()) return drawInRect(context, text, {point, size}, font, oneLine);
    auto shrunk = font.fontWithSize(fontSize);
    if (adjustment == BaselineAdjustment::AlignBaselines) {
        // Lowers the smaller text until the baselines meet: with baselines at 16 and 12 it moves
        // down by 4.
        point.y += layoutOf("", font)->baseline() - layoutOf("", *shrunk)->baseline();
    } else if (adjustment == BaselineAdjustment::AlignCenters) {
        // Half the difference centres it: line heights of 20 and 14 move it down by 3. Under any
        // other adjustment the point stays as given.
        point.y += (font.lineHeight() - shrunk->lineHeight()) / 2;
    }
    return drawInRect(context, text, {point, size}, *shrunk, oneLine);
}

}  // namespace hv
