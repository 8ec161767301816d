/*
 * Draws an image row's text directly into the graphics context instead of using labels. The
 * setters store the lines and the highlight and ask for a redraw; drawRect then takes colours,
 * scale and smallest font size from the cell and its screen. The cell is held weakly, and without
 * it, its screen or any line nothing is drawn. A single line is first offered to drawWrapped, and
 * only if that declines is it drawn as a large title.
 */
#include "SBCellImageText.h"

#include "MenuCellScreen.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/StringDrawing.h"
#include "SBCellImage.h"

namespace hv {

namespace {

// The row height the line positions are given for.
constexpr double kSBCellImageTextDesignHeight = 75;
// Below this share of it the lines move up and the third stays away.
constexpr double kSBCellImageTextFullScale = 0.9;
// A single line this high in bold 13 needs more than one line.
constexpr double kSBCellImageTextWrapHeight = 19.5;

struct SBCellImageTextFonts {
    std::shared_ptr<Font> bold19 = Font::boldSystemFontOfSize(19);
    std::shared_ptr<Font> bold15 = Font::boldSystemFontOfSize(15);
    std::shared_ptr<Font> bold13 = Font::boldSystemFontOfSize(13);
    std::shared_ptr<Font> plain13 = Font::systemFontOfSize(13);
};

// Made once for all cells.
const SBCellImageTextFonts& sbCellImageTextFonts() {
    static auto* fonts = new SBCellImageTextFonts;
    return *fonts;
}

}  // namespace

SBCellImageText::SBCellImageText(const Rect& frame) : View(frame) {}

std::string SBCellImageText::displayedText() const {
    std::string text;
    // The break is added only once there is text, so an empty first line leaves no break at the
    // start.
    for (const std::string& line : textLines_) text += (text.empty() ? "" : "\n") + line;
    return text;
}

void SBCellImageText::setTextLines(std::vector<std::string> lines) {
    textLines_ = std::move(lines);
    setNeedsDisplay();
}

void SBCellImageText::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

bool SBCellImageText::drawWrapped(GraphicsContext& context, const std::string& line) {
    const Font& font = *sbCellImageTextFonts().bold13;
    Rect box = bounds();
    // Measures the line wrapped to the view's width. Returning false has drawn nothing, so
    // drawRect can go on with its one-line form.
    if (sizeWithFont(line, font, box.size, LineBreakMode::WordWrap).height < kSBCellImageTextWrapHeight) return false;
    drawWrappedInRect(context, line, box, font, LineBreakMode::MiddleTruncation);
    return true;
}

void SBCellImageText::drawRect(GraphicsContext& context, const Rect&) {
    auto cell = cell_.lock();
    auto screen = cell ? cell->menu() : nullptr;
    if (!screen || textLines_.empty()) return;
    const SBCellImageTextFonts& fonts = sbCellImageTextFonts();
    // A cell 75 high gives 1, one 60 high gives 0.8.
    double scale = cell->cellHeight() / kSBCellImageTextDesignHeight;
    double width = bounds().width();
    size_t lines = textLines_.size();
    context.setFillColor(highlighted_ ? Color::whiteColor() : screen->bvTextColor());
    if (lines == 1 && drawWrapped(context, textLines_[0])) return;

    // A lone line sits at 20 in a row of 75. In a row of 60 it comes to 16 and is then halved to
    // 8.
    double top = lines == 1 ? scale * 20 : 0;
    if (scale < kSBCellImageTextFullScale) top /= 2;
    // The smallest size is 13 beside artwork and 15 without it, so the first of several lines,
    // already in bold 15, shrinks only beside artwork.
    drawAtPoint(context, textLines_[0], {0, top}, width, lines == 1 ? *fonts.bold19 : *fonts.bold15,
                cell->hasArtwork() ? 13 : 15, nullptr, LineBreakMode::MiddleTruncation,
                BaselineAdjustment::AlignBaselines);
    if (lines < 2) return;
    // While highlighted, the white set above stays for the remaining lines.
    if (!highlighted_) context.setFillColor(screen->bvLightTextColor());
    drawAtPoint(context, textLines_[1], {0, scale * 20}, width, *fonts.plain13, LineBreakMode::MiddleTruncation);
    if (lines < 3 || scale < kSBCellImageTextFullScale) return;
    drawAtPoint(context, textLines_[2], {0, scale * 36}, width, *fonts.plain13, LineBreakMode::MiddleTruncation);
}

}  // namespace hv
