/*
 * Draws one tall playlist row straight into the graphics context: title, artist and album stacked
 * on the right, the row number on the left, and a mark on the current track. The number column is
 * measured first, because the text and the mark are placed from its width.
 */
#include "NPBigPlaylistCellContent.h"

#include <string>

#include "Classes/values/NSDictionaryHovra.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/GraphicsContext.h"
#include "Platform/UI/StringDrawing.h"

namespace hv {

namespace {

constexpr double kBigRowTextX = 45;
constexpr double kBigRowIndexWidth = 25;
constexpr double kBigRowMarkX = 30;

struct BigRowFonts {
    std::shared_ptr<Font> title = Font::boldSystemFontOfSize(17);
    std::shared_ptr<Font> detail = Font::systemFontOfSize(14);
    std::shared_ptr<Font> wideIndex = Font::boldSystemFontOfSize(14);
};

// Built at the first draw and shared by every row after that.
const BigRowFonts& bigRowFonts() {
    static const BigRowFonts fonts;
    return fonts;
}

std::string bigRowField(const Value& track, const char* key) { return stringForKey(track, key).string(); }

}  // namespace

// A playlist of a thousand tracks or more numbers its rows wider than the
// room at the small size: the room grows to the largest number, and the
// mark and the texts move right by as much.
void NPBigPlaylistCellContent::drawRect(GraphicsContext& context, const Rect&) {
    const BigRowFonts& fonts = bigRowFonts();
    double room = numberRoom(kBigRowIndexWidth, *fonts.wideIndex);
    // With the usual room of 25 the text starts at 45. If the numbers need 33, it starts at 53,
    // and a 500-point row leaves 447 for the text.
    double textX = kBigRowTextX + room - kBigRowIndexWidth;
    double width = bounds().width() - textX;
    const Value& track = dataset();
    context.setFillColor(Color::whiteColor());
    drawAtPoint(context, bigRowField(track, "title"), {textX, 5}, width, *fonts.title, 14, nullptr,
                LineBreakMode::MiddleTruncation, BaselineAdjustment::AlignBaselines);
    std::string number = std::to_string(row() + 1);
    // The choice is made per row: a number wider than 25 points in the title font takes the
    // smaller one, so short numbers in a long list stay large.
    const Font& indexFont = sizeWithFont(number, *fonts.title).width > kBigRowIndexWidth ? *fonts.wideIndex : *fonts.title;
    double y = (bounds().height() - indexFont.lineHeight()) / 2 - 1;
    drawInRect(context, number, {0, y, room, bounds().height()}, indexFont, LineBreakMode::HeadTruncation,
               TextAlignment::Right);
    drawAtPoint(context, bigRowField(track, "album"), {textX, 48}, width, *fonts.detail,
                LineBreakMode::MiddleTruncation);
    // The artist is drawn last of the texts because it alone is grey; the fill colour set here
    // would otherwise tint the white ones.
    context.setFillColor(Color::white(2.0 / 3));
    drawAtPoint(context, bigRowField(track, "artist"), {textX, 28}, width, *fonts.detail,
                LineBreakMode::MiddleTruncation);
    if (current()) {
        if (std::shared_ptr<DrawableImage> mark = currentTrackImage())
            context.drawImage(*mark, {{kBigRowMarkX + room - kBigRowIndexWidth, 27.5}, mark->size()});
    }
}

}  // namespace hv
